// The plug-in library the host tests load, built once per kind with the
// definitions its CMake target gives: the class name it registers, its
// module type, whether it is of the extended kind, and two faulty kinds (a
// class that is no plug-in, an initialisation that fails).
// Its actions show and close its frame and send the message its properties
// "messageIdent" and "messageText" hold; the extended kind keeps the class
// names of the forms it heard of in its property "formsSeen".

#include "core/framework/RuoPluginEx.h"
#include "core/framework/UClassRegistry.h"
#include "shell/URuoPluginPackage.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <stdexcept>

#if TEST_PLUGIN_EXTENDED
using TestPluginBase = TRuoPluginEx;
#else
using TestPluginBase = TRuoPlugin;
#endif

namespace {

const QString kClassName = QStringLiteral(TEST_PLUGIN_CLASS);

class TestPlugin : public TestPluginBase {
public:
    explicit TestPlugin(QObject* owner) : TestPluginBase(owner)
    {
        SetModuleType(TRuoPlugModuleType(TEST_PLUGIN_MODULE_TYPE));
        SetDescription(QStringLiteral("Module ") + kClassName);
        SetVersion(QStringLiteral("2.%1").arg(TEST_PLUGIN_MODULE_TYPE));
        addAction(QStringLiteral("Show"), [this] { ShowMDIForm(frame(), QStringLiteral("PL-T:Cadre ") + kClassName); });
        addAction(QStringLiteral("Close"), [this] { CloseMDIForm(frame()); });
        addAction(QStringLiteral("Message"), [this] {
            SendMessageToRuo(property("messageIdent").toString(), property("messageText").toString());
        });
    }
    // The frame is the plug-in's until a window takes it; the host closes such windows before the plug-ins go.
    ~TestPlugin() override { delete m_frame; }

    void pl_InitializePlugin() override
    {
        if (TEST_PLUGIN_FAILS)
            throw std::runtime_error("no initialisation");
    }
    TActionList pl_GetActionList() override { return FActionList; }
#if TEST_PLUGIN_EXTENDED
    void pl_ShowRuoForm(TRUOForm* mForm, const QString& mFormClass) override
    {
        setProperty("formsSeen", property("formsSeen").toStringList() << mFormClass);
    }
#endif

private:
    template <class Handler>
    void addAction(const QString& name, Handler handler)
    {
        auto* action = new QAction(kClassName + u' ' + name, this);
        action->setObjectName(kClassName + u'_' + name);
        QObject::connect(action, &QAction::triggered, this, handler);
        FActionList << action;
    }

    QWidget* frame()
    {
        if (!m_frame) {
            m_frame = new QWidget;
            m_frame->setObjectName(QStringLiteral("Frame") + kClassName);
            auto* layout = new QVBoxLayout(m_frame);
            layout->addWidget(new QLabel(QStringLiteral("Cadre du module ") + kClassName, m_frame));
        }
        return m_frame;
    }

    QPointer<QWidget> m_frame;
};

} // namespace

class TestPluginPackage : public QObject, public TRuoPluginPackage {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TRuoPluginPackage_iid)
    Q_INTERFACES(TRuoPluginPackage)
public:
    void RegisterClasses(TClassRegistry& registry) override
    {
        if (TEST_PLUGIN_NOT_A_PLUGIN)
            registry.RegisterObjectClass<QObject>(kClassName);
        else
            registry.RegisterObjectClass<TestPlugin>(kClassName);
    }
};

#include "test_plugin.moc"
