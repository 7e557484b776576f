#pragma once
// One column of the data grid: the field it shows and how (width, colours,
// font, alignment, editing, drop-down lists, check box), with a title and a
// footer. Every property follows the grid or the field until it is assigned;
// AssignedValues says which ones are the column's own.

#include "grid/GridTypes.h"
#include "platform/db/dataset.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class TColumnCheckbox;
class TColumnFooter;
class TColumnTitle;
class TCustomMDBGrid;
class TDBGGridColumns;

class TDBGColumn {
public:
    explicit TDBGColumn(TDBGGridColumns* collection);
    virtual ~TDBGColumn();
    TDBGColumn(const TDBGColumn&) = delete;
    TDBGColumn& operator=(const TDBGColumn&) = delete;

    // Makes the title, footer and check box through the virtual creators; the
    // collection calls it once the column is fully built.
    void Initialize();

    TDBGGridColumns* Collection() const { return m_collection; }
    TCustomMDBGrid* Grid() const;
    int Index() const;
    virtual void SetIndex(int index);
    virtual bool IsPassthrough() const { return false; }
    QString DisplayName() const;

    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    db::Field* Field() const;
    virtual void SetField(db::Field* field);
    // Drops the field so that the next use looks it up again by name.
    void ForgetField() { m_field = nullptr; }

    Qt::Alignment Alignment() const;
    virtual void SetAlignment(Qt::Alignment alignment);
    QColor Color() const;
    void setColor(const QColor& color);
    QFont Font() const;
    void setFont(const QFont& font);
    int Width() const;
    virtual void SetWidth(int width);
    int DefaultWidth() const;
    bool ReadOnly() const;
    virtual void SetReadOnly(bool readOnly);
    bool WordWrap() const;
    virtual void SetWordWrap(bool wordWrap);
    QString LookupDisplayFields() const;
    virtual void SetLookupDisplayFields(const QString& fields);

    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(TColumnButtonStyle style);
    int DropDownRows() const { return m_dropDownRows; }
    void setDropDownRows(int rows) { m_dropDownRows = rows; }
    int DropDownWidth() const { return m_dropDownWidth; }
    void setDropDownWidth(int width) { m_dropDownWidth = width; }
    // Created empty on first use.
    QStringList& PickList();
    bool HasPickList() const { return m_pickList != nullptr; }
    int PickListCount() const { return m_pickList ? int(m_pickList->size()) : 0; }
    // nullptr frees the list; a list is copied.
    void setPickList(const QStringList* items);
    QMenu* PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    TColumnTitle* Title() const { return m_title.get(); }
    TColumnFooter* Footer() const { return m_footer.get(); }
    TColumnCheckbox* Checkbox() const { return m_checkbox.get(); }

    bool AutoFit() const { return m_autoFit; }
    void setAutoFit(bool on);
    bool AlwaysShowEditButton() const { return m_alwaysShowEditButton; }
    void setAlwaysShowEditButton(bool on);
    bool EndEllipsis() const { return m_endEllipsis; }
    void setEndEllipsis(bool on);
    bool AutoDropDown() const { return m_autoDropDown; }
    void setAutoDropDown(bool on) { m_autoDropDown = on; }

    int ReferenceWidth() const { return m_referenceWidth; }
    void setReferenceWidth(int width) { m_referenceWidth = width; }

    TColumnValues AssignedValues() const { return m_assigned; }
    bool IsAssigned(TColumnValue value) const { return m_assigned.contains(value); }
    void Assigned(TColumnValue value) { m_assigned += value; }
    void Unassign(TColumnValue value) { m_assigned -= value; }
    // Tells the collection: this column changed, or the whole grid needs a layout.
    void Changed(bool allColumns);

    virtual void RestoreDefaults();
    virtual void Assign(const TDBGColumn& source);

protected:
    virtual std::unique_ptr<TColumnTitle> CreateTitle();
    virtual std::unique_ptr<TColumnFooter> CreateFooter();
    virtual std::unique_ptr<TColumnCheckbox> CreateCheckbox();
    db::Field* HeldField() const { return m_field; }
    bool LayoutFromDataSet() const;

private:
    TDBGGridColumns* m_collection;
    QString m_fieldName;
    mutable QPointer<db::Field> m_field;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_color;
    QFont m_font;
    int m_width = 64;
    bool m_readOnly = false;
    bool m_wordWrap = false;
    QString m_lookupDisplayFields;
    TColumnButtonStyle m_buttonStyle = cbsAuto;
    int m_dropDownRows = 7;
    int m_dropDownWidth = 0;
    std::unique_ptr<QStringList> m_pickList;
    QPointer<QMenu> m_popupMenu;
    std::unique_ptr<TColumnTitle> m_title;
    std::unique_ptr<TColumnFooter> m_footer;
    std::unique_ptr<TColumnCheckbox> m_checkbox;
    bool m_autoFit = true;
    bool m_alwaysShowEditButton = false;
    bool m_endEllipsis = false;
    bool m_autoDropDown = false;
    int m_referenceWidth = 64;
    TColumnValues m_assigned;
};
