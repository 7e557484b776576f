# Imported targets for the system libraries that ship no CMake package.

# The alerts' sounds; without it the alerts are silent.
find_package(Qt6 QUIET COMPONENTS Multimedia)

find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h REQUIRED)
find_library(FIREBIRD_CLIENT_LIBRARY NAMES fbclient REQUIRED)
add_library(Firebird::fbclient UNKNOWN IMPORTED GLOBAL)
set_target_properties(Firebird::fbclient PROPERTIES
  IMPORTED_LOCATION ${FIREBIRD_CLIENT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})

function(tamro_pkg_target target module)
  string(MAKE_C_IDENTIFIER ${target} prefix)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(${prefix}_FOUND)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${target} INTERFACE PkgConfig::${prefix})
  endif()
endfunction()

tamro_pkg_target(Tamro::cryptopp libcrypto++)
tamro_pkg_target(Tamro::zip libzip)
tamro_pkg_target(Tamro::curl libcurl)
tamro_pkg_target(Tamro::ical libical)
tamro_pkg_target(Tamro::xlsxwriter xlsxwriter)
tamro_pkg_target(Tamro::hunspell hunspell)
tamro_pkg_target(Tamro::odbc odbc)

# libzint ships neither a CMake package nor a pkg-config file.
find_path(ZINT_INCLUDE_DIR zint.h)
find_library(ZINT_LIBRARY NAMES zint)
if(ZINT_INCLUDE_DIR AND ZINT_LIBRARY)
  add_library(Tamro::zint UNKNOWN IMPORTED GLOBAL)
  set_target_properties(Tamro::zint PROPERTIES
    IMPORTED_LOCATION ${ZINT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})
endif()

find_library(LDAP_LIBRARY ldap)
find_library(LBER_LIBRARY lber)
if(LDAP_LIBRARY)
  add_library(Tamro::ldap INTERFACE IMPORTED GLOBAL)
  target_link_libraries(Tamro::ldap INTERFACE ${LDAP_LIBRARY} ${LBER_LIBRARY})
endif()

find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h PATH_SUFFIXES qt6 x86_64-linux-gnu/qt6)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6)
if(QSCINTILLA_INCLUDE_DIR AND QSCINTILLA_LIBRARY)
  add_library(Tamro::qscintilla UNKNOWN IMPORTED GLOBAL)
  set_target_properties(Tamro::qscintilla PROPERTIES
    IMPORTED_LOCATION ${QSCINTILLA_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${QSCINTILLA_INCLUDE_DIR})
endif()
