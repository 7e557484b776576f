#pragma once
// The base of every window of the main application. It keeps the window's
// components in creation order (for the walks over "the components of the
// window"), sets the help keyword to the class name, asks the main window for
// the report folder of the class, marks editable grids with the add/delete
// hint, and carries the name search that forms wire to their person lookups.
// SetParam is the form factory's one entry into a new window. The report code
// reads the window's report settings through TReportSource.

#include "core/framework/UReportSource.h"
#include "platform/ui/component_list.h"

#include <QDialog>
#include <QString>

namespace ui {
class FormStyler;
class Styler;
} // namespace ui

class TRUOForm : public QDialog, public ui::ComponentOwner, public TReportSource {
    Q_OBJECT
public:
    explicit TRUOForm(QWidget* parent = nullptr);
    ~TRUOForm() override;

    // Does nothing here; descendants name, caption and load the window.
    virtual void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                          bool DoRefreshData);

    ui::ComponentList& components() override { return m_components; }
    // Enters a component the window owns into its list and returns it.
    template <class Component>
    Component* own(Component* component)
    {
        m_components.add(component);
        return component;
    }

    // The creation steps that need the finished object (class name, report
    // folder, grid hints); run once, by the factory or when first shown.
    void FormCreate();
    bool created() const { return m_created; }

    QString formClassName() const { return QString::fromLatin1(metaObject()->className()); }
    QString helpKeyword() const { return m_helpKeyword; }
    void setHelpKeyword(const QString& keyword) { m_helpKeyword = keyword; }

    // Applies the form's look to the components of the form or of one of its frames.
    void AssoStylerSubComp(ui::ComponentList& components);
    // Gives a form's or frame's panels, tool bars, pagers and tab sets to the stylers of their kind.
    static void applyStylers(ui::ComponentList& components, ui::FormStyler& stylers);

    // The form's look, linked to the application style at creation; the
    // other stylers are its parts.
    ui::FormStyler* StylerRUOForm;
    ui::Styler* StylerPanel;
    ui::Styler* StylerBar;
    ui::Styler* StylerPager;
    ui::Styler* StylerTabSet;
    ui::Styler* StylerPanelButton;

    // Name search of person lookups (V_GEN_ADRESSE): wired to a lookup combo's
    // key press and close-up.
    void ListIndivKeyPress(QObject* sender, QChar key);
    void ListIndivCloseUp(QObject* sender);

    QString ReportPath;
    QString ParamName;
    QString ParamFieldName;
    QString ParamName2;
    QString ParamFieldName2;
    QString ParamsLookup;

    // The text of the hint label put on editable grids.
    static QString gridHintText();
    // A grid with this property true gets no hint: its rows are fixed.
    static constexpr const char* RowsFixedProperty = "rowsFixed";

    QWidget* reportWidget() const override { return const_cast<TRUOForm*>(this); }
    TMainWindowInterface::EtatPath reportSettings() const override;

protected:
    void showEvent(QShowEvent* event) override;
    // The first showing of the window.
    virtual void FormShow() {}

private:
    ui::ComponentList m_components;
    QString m_helpKeyword;
    bool m_created = false;
    bool m_shown = false;
};
