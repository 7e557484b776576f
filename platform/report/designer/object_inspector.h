#pragma once
// The object inspector: the properties of the selection grouped by category,
// from their descriptions. With several objects selected it shows what they
// share, a value that differs shown empty, and a value set there is set on
// every one of them in one undo step. Lengths are typed in centimetres with
// the locale's decimal separator.

#include "platform/report/designer/property_description.h"

#include <QLocale>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace report {

class DesignDocument;

class ObjectInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int propertyRole = Qt::UserRole + 1;
    static constexpr int editorRole = Qt::UserRole + 2;

    explicit ObjectInspector(DesignDocument& document, QWidget* parent = nullptr);

    // Errors (a name already used) are told through it.
    void setErrorHandler(std::function<void(const QString&)> handler) { m_errorHandler = std::move(handler); }
    // The fields of a dataset, for the field's list.
    void setFieldProvider(std::function<QStringList(const QString&)> provider) { m_fields = std::move(provider); }
    void setLocale(const QLocale& locale);
    QLocale locale() const { return m_locale; }

    // What it shows: the document's selection, else the band or page chosen.
    void showBand(int page, int band);
    void showPage(int page);
    void refresh();

    QStandardItemModel* model() const { return m_model; }
    QTreeView* tree() const { return m_tree; }
    QStringList propertyNames() const;
    std::optional<PropertyEditor> editorOf(const QString& property) const;
    QStringList choicesOf(const QString& property) const;
    // The value as shown; empty where the selected objects differ.
    QString valueText(const QString& property) const;
    // Set on every target in one undo step; false when refused.
    bool setValue(const QString& property, const QVariant& value);
    // A value as typed: lengths in centimetres, enumerations by their text.
    bool setText(const QString& property, const QString& text);

    QString lengthText(double units) const;
    std::optional<double> parseLength(const QString& text) const;
    static QString nameInUseMessage() { return QStringLiteral("Ce nom est déjà utilisé dans l'état."); }

private:
    template <typename Target>
    void addRows(const std::vector<PropertyDescription<Target>>& descriptions,
                 const std::vector<const Target*>& targets);
    std::optional<QVariant> sharedValue(const QString& property) const;
    QStringList selectedObjects() const;
    QString display(PropertyEditor editor, const QStringList& choices, const std::optional<QVariant>& value) const;
    bool refuseName(const QString& current, const QString& wanted);
    void onItemChanged(QStandardItem* item);

    DesignDocument& m_document;
    QTreeView* m_tree;
    QStandardItemModel* m_model;
    QLocale m_locale;
    std::function<void(const QString&)> m_errorHandler;
    std::function<QStringList(const QString&)> m_fields;
    int m_bandPage = -1;
    int m_band = -1;
    int m_page = 0;
    bool m_filling = false;
    QStringList m_shown; // property names in the rows, to refresh values in place
};

} // namespace report
