/*
 * Keeps a module's window classes in the order given, unique by class name whatever the case, so
 * that find can stop at its first match.
 */
#include "core/framework/UModuleForms.h"

void TModuleForms::add(Form form)
{
    // A form without a name or constructor, or with a name already held, is dropped silently.
    if (form.className.isEmpty() || !form.constructor || find(form.className))
        return;
    m_forms << std::move(form);
}

QStringList TModuleForms::classNames() const
{
    QStringList names;
    for (const Form& form : m_forms)
        names << form.className;
    return names;
}

QHash<QString, TClassRegistry::Constructor> TModuleForms::constructors() const
{
    QHash<QString, TClassRegistry::Constructor> byName;
    for (const Form& form : m_forms)
        byName.insert(form.className, form.constructor);
    return byName;
}

const TModuleForms::Form* TModuleForms::find(const QString& className) const
{
    for (const Form& form : m_forms)
        if (form.className.compare(className, Qt::CaseInsensitive) == 0)
            return &form;
    return nullptr;
}
