/*
 * Sends the tool's message and input boxes to one replaceable service and supplies their captions.
 * The four message functions replace an empty caption with the one kept for their kind. Each call
 * asks current() for the service, so an install() takes effect with the next box. The installed
 * service and the captions are shared by the whole program.
 */
#include "admintool/common/message_boxes.h"

#include "admintool/common/message_table.h"
#include "admintool/common/widget_message_boxes.h"

#include <array>

namespace wyn {

namespace {

// Not owned: whoever installs a service must keep it alive until another one, or null, is
// installed.
MessageBoxes* installedService = nullptr;

std::array<QString, 4>& captions()
{
    // The order must follow MessageBoxes::Kind, whose value is the index used by caption():
    // Warning is 1. The lists in updateCaptions() and resetCaptions() follow the same order.
    static std::array<QString, 4> texts = {QStringLiteral("Confirmation"), QStringLiteral("Warning"),
                                           QStringLiteral("Error"), QStringLiteral("Information")};
    return texts;
}

QString captionOr(MessageBoxes::Kind kind, const QString& caption)
{
    return caption.isEmpty() ? MessageBoxes::caption(kind) : caption;
}

} // namespace

MessageBoxes& MessageBoxes::current()
{
    // Built on the first call, even when an installed service is returned.
    static WidgetMessageBoxes widgetBoxes;
    return installedService ? *installedService : widgetBoxes;
}

void MessageBoxes::install(MessageBoxes* service)
{
    installedService = service;
}

bool MessageBoxes::inputQuery(const QString&, const QString&, QString&)
{
    return false;
}

QString MessageBoxes::caption(Kind kind)
{
    return captions().at(std::size_t(kind));
}

void MessageBoxes::updateCaptions()
{
    captions() = {lc("lc_Confirmation"), lc("lc_Warning"), lc("lc_Error"), lc("lc_Information")};
}

void MessageBoxes::resetCaptions()
{
    captions() = {QStringLiteral("Confirmation"), QStringLiteral("Warning"), QStringLiteral("Error"),
                  QStringLiteral("Information")};
}

void ApplyLanguage(const LanguageSource& language)
{
    MessageTable::instance().updateLangConsts(language);
    MessageBoxes::updateCaptions();
}

bool ConfirmDlg(const QString& message, const QString& caption)
{
    return MessageBoxes::current().confirm(message, captionOr(MessageBoxes::Kind::Confirmation, caption));
}

void WarningDlg(const QString& message, const QString& caption)
{
    MessageBoxes::current().show(MessageBoxes::Kind::Warning, message, captionOr(MessageBoxes::Kind::Warning, caption));
}

void ErrorDlg(const QString& message, const QString& caption)
{
    MessageBoxes::current().show(MessageBoxes::Kind::Error, message, captionOr(MessageBoxes::Kind::Error, caption));
}

void InfoDlg(const QString& message, const QString& caption)
{
    MessageBoxes::current().show(MessageBoxes::Kind::Information, message,
                                 captionOr(MessageBoxes::Kind::Information, caption));
}

bool InputQueryDlg(const QString& caption, const QString& prompt, QString& text)
{
    // The service works on a copy, so whatever it writes before answering Cancel does not reach
    // the caller's text.
    QString answer = text;
    if (!MessageBoxes::current().inputQuery(caption, prompt, answer))
        return false;
    text = answer;
    return true;
}

} // namespace wyn
