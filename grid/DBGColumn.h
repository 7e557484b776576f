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

  TDBGGridColumns* Collection() const { return collection_; }
  TCustomMDBGrid* Grid() const;
  int Index() const;
  virtual void SetIndex(int index);
  virtual bool IsPassthrough() const { return false; }
  QString DisplayName() const;

  QString FieldName() const { return fieldName_; }
  void setFieldName(const QString& name);
  db::Field* Field() const;
  virtual void SetField(db::Field* field);
  // Drops the field so that the next use looks it up again by name.
  void ForgetField() { field_ = nullptr; }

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

  TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
  void setButtonStyle(TColumnButtonStyle style);
  int DropDownRows() const { return dropDownRows_; }
  void setDropDownRows(int rows) { dropDownRows_ = rows; }
  int DropDownWidth() const { return dropDownWidth_; }
  void setDropDownWidth(int width) { dropDownWidth_ = width; }
  // Created empty on first use.
  QStringList& PickList();
  bool HasPickList() const { return pickList_ != nullptr; }
  int PickListCount() const { return pickList_ ? int(pickList_->size()) : 0; }
  // nullptr frees the list; a list is copied.
  void setPickList(const QStringList* items);
  QMenu* PopupMenu() const { return popupMenu_; }
  void setPopupMenu(QMenu* menu) { popupMenu_ = menu; }

  TColumnTitle* Title() const { return title_.get(); }
  TColumnFooter* Footer() const { return footer_.get(); }
  TColumnCheckbox* Checkbox() const { return checkbox_.get(); }

  bool AutoFit() const { return autoFit_; }
  void setAutoFit(bool on);
  bool AlwaysShowEditButton() const { return alwaysShowEditButton_; }
  void setAlwaysShowEditButton(bool on);
  bool EndEllipsis() const { return endEllipsis_; }
  void setEndEllipsis(bool on);
  bool AutoDropDown() const { return autoDropDown_; }
  void setAutoDropDown(bool on) { autoDropDown_ = on; }

  int ReferenceWidth() const { return referenceWidth_; }
  void setReferenceWidth(int width) { referenceWidth_ = width; }

  TColumnValues AssignedValues() const { return assigned_; }
  bool IsAssigned(TColumnValue value) const { return assigned_.contains(value); }
  void Assigned(TColumnValue value) { assigned_ += value; }
  void Unassign(TColumnValue value) { assigned_ -= value; }
  // Tells the collection: this column changed, or the whole grid needs a layout.
  void Changed(bool allColumns);

  virtual void RestoreDefaults();
  virtual void Assign(const TDBGColumn& source);

protected:
  virtual std::unique_ptr<TColumnTitle> CreateTitle();
  virtual std::unique_ptr<TColumnFooter> CreateFooter();
  virtual std::unique_ptr<TColumnCheckbox> CreateCheckbox();
  db::Field* HeldField() const { return field_; }
  bool LayoutFromDataSet() const;

private:
  TDBGGridColumns* collection_;
  QString fieldName_;
  mutable QPointer<db::Field> field_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  QColor color_;
  QFont font_;
  int width_ = 64;
  bool readOnly_ = false;
  bool wordWrap_ = false;
  QString lookupDisplayFields_;
  TColumnButtonStyle buttonStyle_ = cbsAuto;
  int dropDownRows_ = 7;
  int dropDownWidth_ = 0;
  std::unique_ptr<QStringList> pickList_;
  QPointer<QMenu> popupMenu_;
  std::unique_ptr<TColumnTitle> title_;
  std::unique_ptr<TColumnFooter> footer_;
  std::unique_ptr<TColumnCheckbox> checkbox_;
  bool autoFit_ = true;
  bool alwaysShowEditButton_ = false;
  bool endEllipsis_ = false;
  bool autoDropDown_ = false;
  int referenceWidth_ = 64;
  TColumnValues assigned_;
};
