#!/usr/bin/env bash
# Regenerates the RTF samples written by LibreOffice from the HTML documents
# beside them. Needs Debian's libreoffice-writer-nogui; the tests only read the
# committed .rtf files.
set -euo pipefail
cd "$(dirname "$0")/libreoffice"
for html in *.html; do
  soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf "$html" >/dev/null
done
