// The component layer under the tooltip library: identifiers, automation strings, the registry
// store, window handles, registration and creation by class identifier, unloading.
#include "platform/com/errorinfo.h"
#include "platform/registry.h"
#include "support/hoverlytest.h"
#include "support/testmain.h"

#include <dlfcn.h>

using namespace hoverlytest;

// Each slot checks one part of the layer, and those that touch the registry share the private
// store that initTestCase sets up in a temporary directory before any other slot runs. The store
// lasts for the whole run and Qt Test calls the slots in the order they are declared, so what one
// slot leaves behind is seen by the next. For that reason the slots that write keys remove them
// again, except canUnloadNow, which comes last and leaves the library registered. Registration
// goes through the command line tool where possible, and is written by hand where a broken entry
// is needed.
class TestHoverlyCom : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // When a check fails in initTestCase, Qt Test runs none of the other slots, so nothing is
        // written unless the store lies inside m_dir.
        QVERIFY(m_dir.isValid());
        usePrivateStore(m_dir);
        QVERIFY(registry::storePath().startsWith(m_dir.path()));
    }

    void guidRoundTrip()
    {
        // The constexpr makes MakeGuid parse the text at compile time, while GuidFromString below
        // parses at run time; the two must agree.
        constexpr GUID g = MakeGuid("{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}");
        QCOMPARE(g.Data1, 0xF254FFDBu);
        // The last two digits of the text, FB, end up in the last byte of Data4.
        QCOMPARE(g.Data4[7], uint8_t(0xFB));
        QCOMPARE(GuidToString(g), QStringLiteral("{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}"));
        GUID parsed;
        // Lower-case digits are accepted, although GuidToString writes upper case.
        QVERIFY(GuidFromString(QStringLiteral("{f254ffdb-042d-48b3-ab80-61a7fe15e0fb}"), &parsed));
        QVERIFY(parsed == g);
        // One digit short here, and the closing brace missing on the next line: a text that is not
        // complete is refused rather than padded.
        QVERIFY(!GuidFromString(QStringLiteral("{F254FFDB-042D-48B3-AB80-61A7FE15E0F}"), &parsed));
        QVERIFY(!GuidFromString(QStringLiteral("{F254FFDB-042D-48B3-AB80-61A7FE15E0FB"), &parsed));
    }

    void automationStrings()
    {
        const QString text = QStringLiteral("Größe\r\n& more");
        BSTR b = ToBSTR(text);
        // The length counts UTF-16 units, not bytes: five for the word, two for the line break and
        // six for the rest make 13.
        QCOMPARE(SysStringLen(b), uint32_t(text.size()));
        // A terminator follows the counted characters and is not part of the length.
        QCOMPARE(b[text.size()], char16_t(0));
        QCOMPARE(FromBSTR(b), text);
        SysFreeString(b);
        // A null BSTR is a valid empty string, so neither reading it nor asking for its length may
        // fail.
        QCOMPARE(FromBSTR(nullptr), QString());
        QCOMPARE(SysStringLen(nullptr), 0u);
    }

    void automationErrorCodes()
    {
        // The error number sits in the low word: 457 is 0x1C9, which added to 0x800A0000 gives
        // 0x800A01C9.
        QCOMPARE(uint32_t(MakeVbErrorHResult(457)), 0x800A01C9u);
        QVERIFY(IsVbErrorHResult(MakeVbErrorHResult(5)));
        QCOMPARE(VbErrorNumberOf(MakeVbErrorHResult(438)), 438L);
        // The description travels beside the code, not in it: CheckHR has to pick up this record
        // to raise an error that says "Gone".
        SetComErrorInfo(MakeVbErrorHResult(5), QStringLiteral("Hoverly"), QStringLiteral("Gone"));
        try {
            CheckHR(MakeVbErrorHResult(5));
            QFAIL("no error raised");
        } catch (const VbError &e) {
            QCOMPARE(e.number(), 5L);
            QCOMPARE(e.description(), QStringLiteral("Gone"));
        }
    }

    void registryStore()
    {
        using namespace registry;
        // The backslash, the quotes and the line break would damage a text store that did not
        // escape them, so the value has to survive writing and reading unchanged.
        QVERIFY(setString(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet\\Test"), QStringLiteral("Path"),
                          QStringLiteral("C:\\a \"quoted\"\nline")));
        QVERIFY(setDword(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet\\Test"), QStringLiteral("N"), 42));
        // An empty value name addresses the default value of the key. Writing it also creates the
        // key Sub, which subKeys lists below.
        QVERIFY(setString(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet\\Test\\Sub"), QString(),
                          QStringLiteral("d")));
        // Names compare without regard to case; the text comes back exactly.
        QCOMPARE(getString(HKEY_CURRENT_USER, QStringLiteral("software\\KALVET\\test"), QStringLiteral("path")).value(),
                 QStringLiteral("C:\\a \"quoted\"\nline"));
        // A number is read back through getString as its decimal text.
        QCOMPARE(getString(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet\\Test"), QStringLiteral("N")).value(),
                 QStringLiteral("42"));
        QCOMPARE(subKeys(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet\\Test")),
                 QStringList{QStringLiteral("Sub")});
        // The roots are separate: the same path under another root holds nothing.
        QVERIFY(!getString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Kalvet\\Test"), QStringLiteral("Path")));
        // The first deletion finds the value in spite of the different case; the second finds
        // nothing left and reports false.
        QVERIFY(deleteValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet\\Test"), QStringLiteral("PATH")));
        QVERIFY(!deleteValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet\\Test"), QStringLiteral("Path")));
        // Removes Kalvet with all that lies under it, but not its parent, as the last check of
        // this slot shows.
        QVERIFY(deleteTree(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet")));
        QVERIFY(!keyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Kalvet\\Test\\Sub")));
        QVERIFY(keyExists(HKEY_CURRENT_USER, QStringLiteral("Software")));
    }

    void windowHandles()
    {
        auto *w = new QWidget;
        const HWND h = HandleOfWidget(w);
        QVERIFY(h > 0);
        // Asking again gives the same handle, so a client may keep the number.
        QCOMPARE(HandleOfWidget(w), h);
        QCOMPARE(WidgetOfHandle(h), w);
        delete w;
        // A destroyed widget's handle finds nothing, even when a new widget gets its address.
        QCOMPARE(WidgetOfHandle(h), nullptr);
        QVERIFY(!IsWindowHandle(h));
        auto *other = new QWidget;
        // Handles are not used again after their widget dies, otherwise an old number kept by a
        // client could reach an unrelated window.
        QVERIFY(HandleOfWidget(other) != h);
        QCOMPARE(WidgetOfHandle(h), nullptr);
        delete other;
        // Zero stands for no window and is looked up without error.
        QCOMPARE(WidgetOfHandle(0), nullptr);
    }

    void controlObjects()
    {
        QWidget w;
        w.setObjectName(QStringLiteral("lstItemViewer"));
        // adopt takes over the reference that ControlDispatch hands out instead of adding one. As
        // c is declared after w, it is released before the widget is destroyed.
        auto c = ComPtr<IDispatch>::adopt(ControlDispatch(&w));
        VARIANT v;
        QCOMPARE(GetPropertyByName(c.get(), QStringLiteral("name"), &v), S_OK);
        QCOMPARE(FromBSTR(v.bstrVal), QStringLiteral("lstItemViewer"));
        // The variant owns the string it received, so it is cleared before it is used for the next
        // property.
        VariantClear(&v);
        QCOMPARE(GetPropertyByName(c.get(), QStringLiteral("hWnd"), &v), S_OK);
        QCOMPARE(v.lVal, HandleOfWidget(&w));
        // The name itself is unknown to the control, so the call fails while looking it up, before
        // any value is read.
        QCOMPARE(GetPropertyByName(c.get(), QStringLiteral("Caption"), &v), DISP_E_UNKNOWNNAME);
    }

    // The installer's step and its undoing, with creation by class identifier in between.
    void registerCreateUnregister()
    {
        QCOMPARE(runRegisterTool({libraryPath()}), 0);
        const QString key = QStringLiteral("CLSID\\{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}\\InprocServer32");
        // The library path is the default value of the key, in canonical form, so it does not
        // depend on links or on the directory the tool was started from.
        QCOMPARE(registry::getString(registry::HKEY_CLASSES_ROOT, key, QString()).value(),
                 QFileInfo(libraryPath()).canonicalFilePath());
        QCOMPARE(registry::getString(registry::HKEY_CLASSES_ROOT, key, QStringLiteral("ThreadingModel")).value(),
                 QStringLiteral("Apartment"));
        QCOMPARE(
            registry::getString(registry::HKEY_CLASSES_ROOT, QStringLiteral("Hoverly.ToolTipStyle\\CLSID"), QString())
                .value(),
            QStringLiteral("{72FEC41C-862E-416C-BCB9-AC446BD1B911}"));
        QVERIFY(registry::keyExists(registry::HKEY_CLASSES_ROOT,
                                    QStringLiteral("Interface\\{A738AAD0-A513-4999-9D3D-68C5559EA787}\\TypeLib")));

        {
            // Created by class identifier, called through the table of operations.
            ComPtr<_ToolTips> tips;
            // The objects made in this block are released at its closing brace, before the tool
            // unregisters the library.
            QCOMPARE(CoCreateInstance(hoverly::CLSID_ToolTips, &tips), S_OK);
            QCOMPARE(tips->put_FormhWnd(1234), S_OK);
            int32_t h = 0;
            QCOMPARE(tips->get_FormhWnd(&h), S_OK);
            QCOMPARE(h, 1234);
            // Starts at -1 so that a call which writes nothing cannot pass for an empty
            // collection.
            int32_t n = -1;
            QCOMPARE(tips->get_Count(&n), S_OK);
            QCOMPARE(n, 0);
            // By ProgID too; the non-creatable classes have no class object.
            ComPtr<_ToolTipStyle> style;
            QCOMPARE(CreateObjectByProgID(QStringLiteral("Hoverly.ToolTipStyle"), _ToolTipStyle::iid, style.putVoid()),
                     S_OK);
            QVERIFY(style);
            ComPtr<_TextStyle> text;
            QCOMPARE(CoCreateInstance(hoverly::CLSID_TextStyle, &text), REGDB_E_CLASSNOTREG);
            // An interface the object does not have.
            ComPtr<_Shadow> wrong;
            // The class is found and only the interface is refused, so the code differs from that
            // of an unregistered class.
            QCOMPARE(CoCreateInstance(hoverly::CLSID_ToolTips, &wrong), E_NOINTERFACE);
        }

        // The main program's helper.
        QString why;
        QVERIFY(CreateToolTips(&why));
        QVERIFY(why.isEmpty());

        QCOMPARE(runRegisterTool({QStringLiteral("-u"), libraryPath()}), 0);
        QVERIFY(!CreateToolTips(&why));
        QVERIFY2(why.startsWith(QStringLiteral("ActiveX component can't create object: "))
                     && why.contains(QStringLiteral("{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}")),
                 qPrintable(why));
        const QString store = [] {
            QFile f(registry::storePath());
            f.open(QIODevice::ReadOnly);
            return QString::fromUtf8(f.readAll());
        }();
        // Searches the raw text of the store for the first group of each identifier, the ProgID
        // prefix and the library name, so a leftover under any key or value is found.
        for (const char *gone :
             {"F254FFDB", "24F70680", "72FEC41C", "5C281F0B", "E2F68831", "A738AAD0", "Hoverly.", "libHoverly"})
            QVERIFY2(!store.contains(QLatin1String(gone), Qt::CaseInsensitive), gone);

        ComPtr<_ToolTips> tips;
        QCOMPARE(CoCreateInstance(hoverly::CLSID_ToolTips, &tips), REGDB_E_CLASSNOTREG);
        QVERIFY(!tips);
        // The failed creation also leaves a record whose text names the class and the reason.
        ComErrorInfo info;
        QVERIFY(TakeComErrorInfo(&info));
        QVERIFY2(info.description.contains(QStringLiteral("{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}"))
                     && info.description.contains(QStringLiteral("not registered")),
                 qPrintable(info.description));
        QCOMPARE(CLSIDFromProgID(QStringLiteral("Hoverly.ToolTips"), nullptr), CO_E_CLASSSTRING);
    }

    // A registration that cannot be written whole leaves nothing of itself in the store.
    void registrationFailingHalfwayLeavesNothing()
    {
        // An unrelated key written first shows that undoing the failed registration does not
        // disturb other entries.
        QVERIFY(registry::setString(registry::HKEY_CURRENT_USER, QStringLiteral("Software\\Kept"), QStringLiteral("V"),
                                    QStringLiteral("1")));
        const auto storeBytes = [] {
            QFile f(registry::storePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Taken after the unrelated key is written, so the comparison below covers that key too.
        const QByteArray before = storeBytes();
        const auto guid = [](const char *text) {
            GUID g;
            GuidFromString(QString::fromLatin1(text), &g);
            return g;
        };
        ServerRegistration reg;
        reg.libraryPath = QStringLiteral("/opt/half/libHalf.so");
        reg.libId = guid("{11111111-2222-3333-4444-555555555555}");
        reg.libName = QStringLiteral("Half");
        // Two valid classes come before the bad one, so there is work to undo when the third
        // fails.
        reg.classes = {
            {guid("{11111111-2222-3333-4444-000000000001}"), QStringLiteral("A"), QStringLiteral("Half.A")},
            {guid("{11111111-2222-3333-4444-000000000002}"), QStringLiteral("B"), QStringLiteral("Half.B")},
            // A ProgID the store cannot hold as a key name: the third class fails.
            {guid("{11111111-2222-3333-4444-000000000003}"), QStringLiteral("C"), QStringLiteral("Half\nC")}};
        reg.interfaces = {{guid("{11111111-2222-3333-4444-0000000000A1}"), QStringLiteral("_A")}};
        QCOMPARE(RegisterServer(reg), SELFREG_E_CLASS);
        // Compares whole files: even a changed order of entries would count as a difference.
        QCOMPARE(storeBytes(), before);
        QVERIFY(!registry::keyExists(registry::HKEY_CLASSES_ROOT, QStringLiteral("Half.A")));
        QVERIFY(registry::deleteTree(registry::HKEY_CURRENT_USER, QStringLiteral("Software\\Kept")));
    }

    void missingLibraryIsAClearError()
    {
        // Written by hand rather than by the tool, because the entry has to name a file that does
        // not exist.
        registry::setString(registry::HKEY_CLASSES_ROOT,
                            QStringLiteral("CLSID\\{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}\\InprocServer32"), QString(),
                            m_dir.filePath(QStringLiteral("gone/libHoverly.so")));
        ComPtr<_ToolTips> tips;
        QCOMPARE(CoCreateInstance(hoverly::CLSID_ToolTips, &tips), CO_E_DLLNOTFOUND);
        ComErrorInfo info;
        QVERIFY(TakeComErrorInfo(&info));
        QVERIFY2(info.description.contains(QStringLiteral("gone/libHoverly.so")), qPrintable(info.description));

        // A bare name is never searched for.
        registry::setString(registry::HKEY_CLASSES_ROOT,
                            QStringLiteral("CLSID\\{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}\\InprocServer32"), QString(),
                            QStringLiteral("libHoverly.so"));
        QCOMPARE(CoCreateInstance(hoverly::CLSID_ToolTips, &tips), CO_E_DLLNOTFOUND);

        // A file that is no library.
        const QString bogus = m_dir.filePath(QStringLiteral("bogus.so"));
        QFile f(bogus);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a library");
        // Closing writes the buffered text out, so the loader meets a real file with the wrong
        // content.
        f.close();
        registry::setString(registry::HKEY_CLASSES_ROOT,
                            QStringLiteral("CLSID\\{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}\\InprocServer32"), QString(),
                            bogus);
        QCOMPARE(CoCreateInstance(hoverly::CLSID_ToolTips, &tips), CO_E_DLLNOTFOUND);
        // Removes the broken entry so that the next slot starts without it.
        registry::deleteTree(registry::HKEY_CLASSES_ROOT,
                             QStringLiteral("CLSID\\{F254FFDB-042D-48B3-AB80-61A7FE15E0FB}"));
        // The tool returns 1 when the named library cannot be registered and 2 when it is called
        // without arguments.
        QCOMPARE(runRegisterTool({m_dir.filePath(QStringLiteral("nothing.so"))}), 1);
        QCOMPARE(runRegisterTool({}), 2);
    }

    void canUnloadNow()
    {
        QCOMPARE(runRegisterTool({libraryPath()}), 0);
        ComPtr<_ToolTips> tips;
        QCOMPARE(CoCreateInstance(hoverly::CLSID_ToolTips, &tips), S_OK);
        // With RTLD_NOLOAD dlopen gives a handle only if the library is already loaded, which
        // shows that the creation above loaded this very file. It still counts as a reference,
        // which dlclose gives back at the end.
        void *lib =
            dlopen(QFile::encodeName(QFileInfo(libraryPath()).canonicalFilePath()).constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(lib);
        auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(lib, "DllCanUnloadNow"));
        auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(lib, "DllGetClassObject"));
        QVERIFY(canUnload && getClassObject);
        QCOMPARE(canUnload(), S_FALSE);
        // Declared outside the inner block so that it outlives the style it is taken from.
        ComPtr<_TextStyle> text;
        {
            ComPtr<_ToolTipStyle> style;
            QCOMPARE(CoCreateInstance(hoverly::CLSID_ToolTipStyle, &style), S_OK);
            style->get_TextStyle(text.put());
        }
        tips.reset();
        // A style's part keeps the library busy on its own.
        QCOMPARE(canUnload(), S_FALSE);
        text.reset();
        QCOMPARE(canUnload(), S_OK);
        // A server lock counts too.
        ComPtr<IClassFactory> factory;
        QCOMPARE(getClassObject(hoverly::CLSID_ToolTip, IClassFactory::iid, factory.putVoid()), S_OK);
        QCOMPARE(factory->LockServer(1), S_OK);
        QCOMPARE(canUnload(), S_FALSE);
        QCOMPARE(factory->LockServer(0), S_OK);
        // The factory is still held here, so a reference to it does not keep the library busy by
        // itself; only the lock does.
        QCOMPARE(canUnload(), S_OK);
        QCOMPARE(getClassObject(hoverly::CLSID_Shadow, IClassFactory::iid, factory.putVoid()),
                 CLASS_E_CLASSNOTAVAILABLE);
        dlclose(lib);
    }
};

KALVET_TEST_MAIN(TestHoverlyCom)
#include "tst_hoverlycom.moc"
