#pragma once
// The registration unit of the contacts module. Its windows join here as they
// are written; the rich-text frame it has so far is embedded, not opened.

class QWidget;
class TModuleForms;

class ContactsModule {
public:
    static void registerForms(TModuleForms& forms);
    // The person search of the main window's "Interlocuteurs" panel (mFrameIndiv).
    static QWidget* createPersonSearchPanel();
    // The calendar of the main window's "Agenda" panel (mFrameCalendar).
    static QWidget* createCalendarPanel();
};
