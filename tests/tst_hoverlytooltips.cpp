// The tooltip library's objects as a client sees them: defaults, late and early binding, the
// collection's rules and errors, and the life of the tooltip windows.
#include "platform/com/object.h"
#include "support/hoverlytest.h"
#include "support/testmain.h"

#include <QPalette>

using namespace hoverlytest;

namespace {

// A host control whose window handle cannot be read.
class HandlelessControl final : public DispatchObject<IHostControl> {
public:
    HRESULT get_Name(BSTR *name) override
    {
        *name = ToBSTR(QStringLiteral("lstItemViewer2"));
        return S_OK;
    }
    // The object is a control by its interface, but reading its handle fails. Adding it to a
    // collection must therefore end in error 438 and not in the type mismatch, 13, that a
    // non-control gives.
    HRESULT get_hWnd(int32_t *) override { return DISP_E_MEMBERNOTFOUND; }

protected:
    std::span<const DispName> dispNames() const override
    {
        // The returned span only points at the array, so the array must outlive the call; static
        // storage provides that.
        static const DispName names[] = {{"Name", 1}};
        return names;
    }
    // Late binding knows only Name, so the handle cannot be reached this way either.
    HRESULT invokeMember(DISPID id, uint16_t, DispArgs &, VARIANT *r) override
    {
        if (id != 1)
            return DISP_E_MEMBERNOTFOUND;
        r->vt = VT_BSTR;
        // get_Name writes straight into the variant, which then owns the string; the caller frees
        // it by clearing the variant.
        return get_Name(&r->bstrVal);
    }
};

// Turns a result into something QCOMPARE can compare and print. It only reads the variant, so the
// caller still has to clear it.
QVariant toQVariant(const VARIANT &v)
{
    switch (v.vt) {
    case VT_I4: return QVariant(int(v.lVal));
    case VT_BSTR: return QVariant(FromBSTR(v.bstrVal));
    case VT_BOOL:
        // Only VARIANT_TRUE, which is -1, counts as true. A C++ style 1 becomes "?" and fails the
        // comparison, because clients compare with the exact value.
        return QVariant(v.boolVal == VARIANT_TRUE ? QStringLiteral("True")
                        : v.boolVal == 0          ? QStringLiteral("False")
                                                  : QStringLiteral("?"));
    // Objects are only told apart as present or null; which object it is has to be checked with
    // identity.
    case VT_DISPATCH: return v.pdispVal ? QVariant(QStringLiteral("object")) : QVariant(QStringLiteral("Nothing"));
    // An unexpected type is reported by its number, so the failure message shows what came back.
    default: return QVariant(QStringLiteral("vt %1").arg(v.vt));
    }
}

// Walks "TextStyle.Shadow" from a style object through late binding.
ComPtr<IDispatch> walk(IDispatch *root, const QString &path)
{
    ComPtr<IDispatch> cur(root);
    // An empty path gives no steps, so the root itself is returned.
    for (const QString &step : path.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        VARIANT v;
        // A failed read or a value that is no object ends the walk with an empty pointer, which
        // the callers check.
        if (FAILED(dispGet(cur.get(), step, &v)) || v.vt != VT_DISPATCH)
            return {};
        // The reference in the variant passes to cur, so the variant is not cleared as well; the
        // object of the step before is released here.
        cur = ComPtr<IDispatch>::adopt(v.pdispVal);
    }
    return cur;
}

// COM promises one IUnknown pointer per object whichever interface is asked, while other interface
// pointers to the same object may differ. Comparing these results therefore tells whether two
// pointers mean one object. A null pointer gives an empty result.
ComPtr<IUnknown> identity(IUnknown *p)
{
    ComPtr<IUnknown> u;
    if (p)
        p->QueryInterface(IUnknown::iid, u.putVoid());
    return u;
}

VARIANT vstr(const QString &s) { return MakeVariantString(s); }

} // namespace

// All slots share one registration of the library and one palette, both set up in initTestCase.
// Each slot creates its own objects and must let go of them before it returns, since cleanup then
// expects no tooltip window to be left.
class TestHoverlyToolTips : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The palette from before the run, put back by cleanupTestCase.
    QPalette m_saved;

    // Distinct system colours, so the defaults show where they came from.
    static constexpr int32_t kInfoBk = 0x00C0FFEE & 0xFFFFFF;
    static constexpr int32_t kInfoText = 0x00102030;
    static constexpr int32_t kBtnShadow = 0x00605040;

    // The lowest byte is red, then green, then blue: 0x00102030 gives red 0x30, green 0x20 and
    // blue 0x10.
    static QColor plain(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        usePrivateStore(m_dir);
        // Must succeed before any slot runs, because they create their objects by class
        // identifier.
        QCOMPARE(runRegisterTool({libraryPath()}), 0);
        m_saved = QApplication::palette();
        QPalette p = m_saved;
        // The three roles feed three defaults: ToolTipBase the balloon colour, ToolTipText the
        // text colour and Mid the colour of both shadows.
        p.setColor(QPalette::ToolTipBase, plain(kInfoBk));
        p.setColor(QPalette::ToolTipText, plain(kInfoText));
        p.setColor(QPalette::Mid, plain(kBtnShadow));
        QApplication::setPalette(p);
    }
    void cleanupTestCase() { QApplication::setPalette(m_saved); }
    // Runs after each slot and each data row, when the local pointers are gone. A reference leaked
    // inside the library or the test shows up here as a window that is still alive.
    void cleanup() { QVERIFY(tipWindows().isEmpty()); }

    void defaults_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("dispid");
        QTest::addColumn<QVariant>("expected");
        // Builds the row name from the same parts as the data, with a dot after the path only when
        // there is one: "ToolTip.Text", but "ToolTipStyle.TextStyle.Color".
        auto row = [](const char *root, const char *path, const char *prop, uint32_t id, QVariant v) {
            QTest::addRow("%s.%s%s%s", root, path, *path ? "." : "", prop)
                << QString::fromLatin1(root) << QString::fromLatin1(path) << QString::fromLatin1(prop) << int(id) << v;
        };
        const QVariant F(QStringLiteral("False"));
        row("ToolTips", "", "FormhWnd", 0x68030001, 0);
        row("ToolTips", "", "Count", 0x68030000, 0);
        row("ToolTip", "", "Text", 0x68030001, QString());
        row("ToolTip", "", "Style", 0x68030000, QStringLiteral("Nothing"));
        row("ToolTipStyle", "", "WavFile", 0x68030002, QString());
        row("ToolTipStyle", "", "TextStyle", 0x68030001, QStringLiteral("object"));
        row("ToolTipStyle", "", "BalloonStyle", 0x68030000, QStringLiteral("object"));
        // The identifiers count down while the members go forward: Color, the first, has
        // 0x6803000A and Shadow, the last, has 0x68030000. A new member in between would shift
        // them and break clients that stored the numbers.
        row("ToolTipStyle", "TextStyle", "Color", 0x6803000A, kInfoText);
        row("ToolTipStyle", "TextStyle", "Font", 0x68030009, QStringLiteral("Tahoma"));
        row("ToolTipStyle", "TextStyle", "FontSize", 0x68030008, 13);
        row("ToolTipStyle", "TextStyle", "Bold", 0x68030007, F);
        row("ToolTipStyle", "TextStyle", "Italic", 0x68030006, F);
        row("ToolTipStyle", "TextStyle", "Underline", 0x68030005, F);
        row("ToolTipStyle", "TextStyle", "LeftMargin", 0x68030004, 5);
        row("ToolTipStyle", "TextStyle", "RightMargin", 0x68030003, 5);
        row("ToolTipStyle", "TextStyle", "TopMargin", 0x68030002, 5);
        row("ToolTipStyle", "TextStyle", "BottomMargin", 0x68030001, 5);
        row("ToolTipStyle", "TextStyle", "Shadow", 0x68030000, QStringLiteral("object"));
        row("ToolTipStyle", "BalloonStyle", "Color", 0x68030003, kInfoBk);
        row("ToolTipStyle", "BalloonStyle", "Image", 0x68030002, 0);
        row("ToolTipStyle", "BalloonStyle", "CurveIndex", 0x68030001, 7);
        row("ToolTipStyle", "BalloonStyle", "Shadow", 0x68030000, QStringLiteral("object"));
        // Both shadows are the same kind of object with the same defaults, so one set of rows is
        // run for each owner.
        for (const char *owner : {"TextStyle.Shadow", "BalloonStyle.Shadow"}) {
            row("ToolTipStyle", owner, "Color", 0x68030003, kBtnShadow);
            row("ToolTipStyle", owner, "OffsetX", 0x68030002, 2);
            row("ToolTipStyle", owner, "OffsetY", 0x68030001, 2);
            row("ToolTipStyle", owner, "Visible", 0x68030000, F);
        }
    }
    void defaults()
    {
        QFETCH(QString, root);
        QFETCH(QString, path);
        QFETCH(QString, property);
        QFETCH(int, dispid);
        QFETCH(QVariant, expected);
        // Any root other than the first two names is taken as the style class, so a misspelt root
        // would test that one.
        const CLSID clsid = root == QLatin1String("ToolTips")  ? hoverly::CLSID_ToolTips
                            : root == QLatin1String("ToolTip") ? hoverly::CLSID_ToolTip
                                                               : hoverly::CLSID_ToolTipStyle;
        ComPtr<IDispatch> object = create<IDispatch>(clsid);
        QVERIFY(object);
        ComPtr<IDispatch> target = walk(object.get(), path);
        QVERIFY(target);
        QCOMPARE(dispIdOf(target.get(), property), dispid);
        // Names are found without regard to case.
        QCOMPARE(dispIdOf(target.get(), property.toUpper()), dispid);
        VARIANT v;
        QCOMPARE(dispGet(target.get(), property, &v), S_OK);
        QCOMPARE(toQVariant(v), expected);
        // Releases the string or object before the variant is used again below.
        VariantClear(&v);
        // Colours were read at creation and stored as plain values: a palette change later
        // leaves them alone.
        if (property == QLatin1String("Color")) {
            QPalette p = QApplication::palette();
            p.setColor(QPalette::ToolTipBase, Qt::red);
            p.setColor(QPalette::ToolTipText, Qt::red);
            // Red differs from all three expected colours, so a property that read the palette
            // again would return another value.
            p.setColor(QPalette::Mid, Qt::red);
            const QPalette before = QApplication::palette();
            QApplication::setPalette(p);
            QCOMPARE(dispGet(target.get(), property, &v), S_OK);
            QApplication::setPalette(before);
            QCOMPARE(toQVariant(v), expected);
        }
    }

    // A let stores exactly what it is given; nothing validates.
    void letThenGet_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("font size negative") << "TextStyle"
                                            << "FontSize" << QVariant(-11);
        // No range is applied to the index: a negative number is stored like any other.
        QTest::newRow("curve negative") << "BalloonStyle"
                                        << "CurveIndex" << QVariant(-3);
        // The high bit makes the number negative as an int. It has to come back as it was given,
        // not turned into a plain colour.
        QTest::newRow("colour with high bit") << "BalloonStyle"
                                              << "Color" << QVariant(int(0x80000018));
        QTest::newRow("long font name") << "TextStyle"
                                        << "Font" << QVariant(QString(40, QLatin1Char('X')));
        // The path is not checked when it is set, so a file that does not exist is no error.
        QTest::newRow("wave file") << ""
                                   << "WavFile" << QVariant(QStringLiteral("/no/such.wav"));
        QTest::newRow("offset") << "BalloonStyle.Shadow"
                                << "OffsetX" << QVariant(-9);
    }
    void letThenGet()
    {
        QFETCH(QString, path);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        // The style is a temporary that is gone after this line. For a path such as
        // "BalloonStyle.Shadow" the target must therefore stay usable without the style and the
        // part it came from.
        ComPtr<IDispatch> target = walk(create<IDispatch>(hoverly::CLSID_ToolTipStyle).get(), path);
        QVERIFY(target);
        // The type of the test value chooses the variant: a 32-bit number for an int, a string for
        // the rest.
        VARIANT in = value.typeId() == QMetaType::Int ? MakeVariantLong(value.toInt()) : vstr(value.toString());
        QCOMPARE(dispInvoke(target.get(), property, DISPATCH_PROPERTYPUT, {in}), S_OK);
        VARIANT out;
        QCOMPARE(dispGet(target.get(), property, &out), S_OK);
        QCOMPARE(toQVariant(out), value.typeId() == QMetaType::Int ? value : QVariant(value.toString()));
        VariantClear(&out);
    }

    // The client binds by slot: after the seven IUnknown/IDispatch entries the members follow
    // in their fixed order. Slots are called by number and checked through late binding.
    void tableOfOperations()
    {
        using PutLong = HRESULT (*)(void *, int32_t);
        using GetLong = HRESULT (*)(void *, int32_t *);
        // The first word of the object points to its table of functions, and this reads the entry
        // at the given index without using the C++ declaration.
        auto slot = [](void *object, int index) { return (*reinterpret_cast<void ***>(object))[index]; };

        ComPtr<_ToolTips> tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        // The entry is called as a plain function with the object as its first argument, which is
        // how the platform's C++ calling convention passes it. Three IUnknown and four IDispatch
        // entries come first, so 7 + 1 is the ninth entry of the table.
        reinterpret_cast<PutLong>(slot(tips.get(), 7 + 1))(tips.get(), 4321); // FormhWnd let
        VARIANT v;
        QCOMPARE(dispGet(tips.get(), QStringLiteral("FormhWnd"), &v), S_OK);
        QCOMPARE(v.lVal, 4321);
        int32_t n = -1;
        reinterpret_cast<GetLong>(slot(tips.get(), 7 + 5))(tips.get(), &n); // Count get
        QCOMPARE(n, 0);

        ComPtr<_ToolTipStyle> style = create<_ToolTipStyle>(hoverly::CLSID_ToolTipStyle);
        ComPtr<_TextStyle> ts;
        style->get_TextStyle(ts.put());
        // Color 0-1, Font 2-3, FontSize 4-5, Bold 6-7, Italic 8-9, Underline 10-11, LeftMargin 12-13 ...
        reinterpret_cast<PutLong>(slot(ts.get(), 7 + 4))(ts.get(), 21);
        // Going on from LeftMargin at 12, RightMargin takes 14, TopMargin 16 and BottomMargin 18,
        // so this sets the bottom margin.
        reinterpret_cast<PutLong>(slot(ts.get(), 7 + 18))(ts.get(), 9);
        QCOMPARE(dispGet(ts.get(), QStringLiteral("FontSize"), &v), S_OK);
        QCOMPARE(v.lVal, 21);
        QCOMPARE(dispGet(ts.get(), QStringLiteral("BottomMargin"), &v), S_OK);
        QCOMPARE(v.lVal, 9);

        ComPtr<_ToolTip> tip = create<_ToolTip>(hoverly::CLSID_ToolTip);
        using PutRef = HRESULT (*)(void *, _ToolTipStyle **);
        // The member takes the address of the client's variable, as by-reference arguments are
        // passed, so a named pointer is needed.
        _ToolTipStyle *raw = style.get();
        reinterpret_cast<PutRef>(slot(tip.get(), 7 + 2))(tip.get(), &raw); // Style set
        ComPtr<_ToolTipStyle> back;
        QCOMPARE(tip->get_Style(back.put()), S_OK);
        QCOMPARE(back.get(), style.get());
        // Nothing is allowed.
        _ToolTipStyle *nothing = nullptr;
        // Clearing the style means passing the address of a null pointer, not a null argument.
        QCOMPARE(tip->putref_Style(&nothing), S_OK);
        QCOMPARE(tip->get_Style(back.put()), S_OK);
        QVERIFY(!back);
    }

    // The error column holds the plain number; the test adds it to 0x800A0000. An unknown key
    // gives 5 and a position outside the collection gives 9.
    void errorTable_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QVariant>("index");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("existsAfter");
        QTest::newRow("Item missing key") << "Item" << QVariant(QStringLiteral("tvwCategories")) << 5 << false;
        QTest::newRow("Remove missing key") << "Remove" << QVariant(QStringLiteral("x")) << 5 << false;
        QTest::newRow("Item position 0") << "Item" << QVariant(0) << 9 << false;
        // Positions start at 1 and the collection holds one tooltip, so 0, 2 and -1 all lie
        // outside.
        QTest::newRow("Item position 2") << "Item" << QVariant(2) << 9 << false;
        QTest::newRow("Remove position -1") << "Remove" << QVariant(-1) << 9 << false;
        QTest::newRow("Add no control") << "AddStyle" << QVariant() << 13 << false;
        QTest::newRow("Add unreadable hWnd") << "AddHandleless" << QVariant() << 438 << false;
        // The twin's name differs from the first control's only in case, so it counts as a
        // duplicate. Exists then finds the first tooltip under that name, hence true.
        QTest::newRow("Add same name") << "AddTwin" << QVariant() << 457 << true;
    }
    // Each row starts with one tooltip in the collection, makes a single call that must fail, and
    // then checks that nothing has changed. The argument of the call is kept in arg so that Exists
    // can be asked about it afterwards.
    void errorTable()
    {
        QFETCH(QString, op);
        QFETCH(QVariant, index);
        QFETCH(int, error);
        QFETCH(bool, existsAfter);
        // Declared before the collection, so the tooltips are released while the form and its
        // controls still exist.
        QWidget form;
        auto *list = new QWidget(&form);
        list->setObjectName(QStringLiteral("lstItemViewer"));
        auto *twin = new QWidget(&form);
        twin->setObjectName(QStringLiteral("LSTITEMVIEWER"));
        ComPtr<_ToolTips> tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        tips->put_FormhWnd(HandleOfWidget(&form));
        ComPtr<_ToolTip> first;
        QCOMPARE(add(tips.get(), list, QStringLiteral("first"), nullptr, &first), S_OK);
        QCOMPARE(tipWindows().size(), 1);
        HandleOfWidget(twin); // controls get their handles on first use, tooltip windows at creation
        // The twin already has its handle by now, so from here on the count would rise only if the
        // failing call left a window behind.
        const int handles = WindowHandleCount();

        HRESULT h = S_OK;
        VARIANT arg;
        if (op == QLatin1String("AddStyle")) {
            // A real object of the library that is not a control, so the type check and not a null
            // check has to refuse it.
            ComPtr<IDispatch> notAControl = create<IDispatch>(hoverly::CLSID_ToolTipStyle);
            IDispatch *p = notAControl.get();
            _ToolTip *t = nullptr;
            h = tips->Add(&p, nullptr, nullptr, &t);
            // On failure the out pointer stays null, since a caller would not release anything
            // after an error.
            QVERIFY(!t);
            arg = MakeVariantDispatch(p);
        } else if (op == QLatin1String("AddHandleless")) {
            IDispatch *p = new HandlelessControl;
            _ToolTip *t = nullptr;
            h = tips->Add(&p, nullptr, nullptr, &t);
            QVERIFY(!t);
            arg = MakeVariantDispatch(p);
            // The variant holds its own reference, so the one from new can be given up here;
            // clearing arg at the end destroys the control.
            p->Release();
        } else if (op == QLatin1String("AddTwin")) {
            h = add(tips.get(), twin, QStringLiteral("second"));
            arg = MakeVariantDispatch(ControlObject(twin).get());
        } else {
            arg = index.typeId() == QMetaType::Int ? MakeVariantLong(index.toInt()) : vstr(index.toString());
            if (op == QLatin1String("Item")) {
                _ToolTip *t = nullptr;
                h = tips->get_Item(&arg, &t);
                QVERIFY(!t);
            } else {
                h = tips->Remove(&arg);
            }
        }
        // For 438, which is 0x1B6, the expected code is 0x800A01B6.
        QCOMPARE(uint32_t(h), 0x800A0000u + uint32_t(error));
        ComErrorInfo info;
        // Read straight after the failing call, before the calls below could replace the record.
        QVERIFY(TakeComErrorInfo(&info));
        QCOMPARE(info.description, vbErrorDescription(error));
        // The collection kept its state, and no window was left behind.
        int32_t n = 0;
        tips->get_Count(&n);
        QCOMPARE(n, 1);
        QCOMPARE(tipWindows().size(), 1);
        QCOMPARE(WindowHandleCount(), handles);
        QCOMPARE(text(first.get()), QStringLiteral("first"));
        // Starts as true so that a call which writes nothing fails the rows that expect false.
        VARIANT_BOOL exists = VARIANT_TRUE;
        // Exists answers false without an error even for arguments that made the other members
        // fail, such as an object that is no control or a position out of range.
        QCOMPARE(tips->Exists(&arg, &exists), S_OK);
        QCOMPARE(exists, ToVariantBool(existsAfter));
        VariantClear(&arg);
    }

    // Late binding reports the same errors as exception records.
    void errorsThroughInvoke()
    {
        ComPtr<_ToolTips> tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        HRESULT scode = 0;
        VARIANT r;
        // The call itself only returns DISP_E_EXCEPTION; the library's own code arrives through
        // scode.
        QCOMPARE(dispInvoke(tips.get(), QStringLiteral("Item"), DISPATCH_PROPERTYGET, {vstr(QStringLiteral("x"))}, &r,
                            &scode),
                 DISP_E_EXCEPTION);
        QCOMPARE(uint32_t(scode), 0x800A0005u);
        // Asking for the same missing key with Exists is not an error, only a false result.
        QCOMPARE(dispInvoke(tips.get(), QStringLiteral("Exists"), DISPATCH_METHOD, {vstr(QStringLiteral("x"))}, &r),
                 S_OK);
        QCOMPARE(r.vt, VT_BOOL);
        QCOMPARE(r.boolVal, VARIANT_FALSE);
    }

    // Every member of the collection and of a tooltip answers late binding too.
    void lateBoundMembers()
    {
        QWidget form;
        auto *list = new QWidget(&form);
        list->setObjectName(QStringLiteral("lstItemViewer"));
        ComPtr<IDispatch> tips = create<IDispatch>(hoverly::CLSID_ToolTips);
        ComPtr<IDispatch> style = create<IDispatch>(hoverly::CLSID_ToolTipStyle);
        VARIANT r;
        // 77 belongs to no window here; the number is stored without a check and read back at the
        // end.
        QCOMPARE(dispInvoke(tips.get(), QStringLiteral("FormhWnd"), DISPATCH_PROPERTYPUT, {MakeVariantLong(77)}), S_OK);
        QCOMPARE(dispInvoke(tips.get(), QStringLiteral("Add"), DISPATCH_METHOD,
                            {MakeVariantDispatch(ControlObject(list).get()), vstr(QStringLiteral("hello")),
                             MakeVariantDispatch(style.get())},
                            &r),
                 S_OK);
        // The new tooltip's reference moves from the result into the pointer, so r is not cleared.
        ComPtr<IDispatch> tip = ComPtr<IDispatch>::adopt(r.pdispVal);
        QCOMPARE(dispInvoke(tip.get(), QStringLiteral("Style"), DISPATCH_PROPERTYGET, {}, &r), S_OK);
        // The two pointers may be different interfaces of one object, so they are compared through
        // identity.
        QCOMPARE(identity(r.pdispVal).get(), identity(style.get()).get());
        VariantClear(&r);
        // Setting an object property by reference with a null object takes the style away; the
        // next read gives Nothing.
        QCOMPARE(
            dispInvoke(tip.get(), QStringLiteral("Style"), DISPATCH_PROPERTYPUTREF, {MakeVariantDispatch(nullptr)}),
            S_OK);
        QCOMPARE(dispInvoke(tip.get(), QStringLiteral("Style"), DISPATCH_PROPERTYGET, {}, &r), S_OK);
        QCOMPARE(toQVariant(r), QVariant(QStringLiteral("Nothing")));
        QCOMPARE(dispInvoke(tip.get(), QStringLiteral("Text"), DISPATCH_PROPERTYPUT, {vstr(QStringLiteral("again"))}),
                 S_OK);
        QCOMPARE(dispInvoke(tips.get(), QStringLiteral("Item"), DISPATCH_PROPERTYGET, {MakeVariantLong(1)}, &r), S_OK);
        ComPtr<_ToolTip> first;
        // The typed pointer gets its own reference, so the result can be cleared on the next line.
        r.pdispVal->QueryInterface(_ToolTip::iid, first.putVoid());
        VariantClear(&r);
        QCOMPARE(text(first.get()), QStringLiteral("again"));
        // The default member answers DISPID 0.
        QCOMPARE(dispIdOf(tips.get(), QStringLiteral("Item")), DISPID_VALUE);
        QCOMPARE(dispInvoke(tips.get(), QStringLiteral("_NewEnum"), DISPATCH_METHOD, {}, &r), S_OK);
        QCOMPARE(r.vt, VT_UNKNOWN);
        VariantClear(&r);
        // A string key is the control's object name, compared without regard to case.
        QCOMPARE(
            dispInvoke(tips.get(), QStringLiteral("Remove"), DISPATCH_METHOD, {vstr(QStringLiteral("LSTITEMVIEWER"))}),
            S_OK);
        QCOMPARE(dispInvoke(tips.get(), QStringLiteral("Count"), DISPATCH_PROPERTYGET, {}, &r), S_OK);
        QCOMPARE(r.lVal, 0);
        QCOMPARE(dispInvoke(tips.get(), QStringLiteral("FormhWnd"), DISPATCH_PROPERTYGET, {}, &r), S_OK);
        QCOMPARE(r.lVal, 77);
        QCOMPARE(dispIdOf(tips.get(), QStringLiteral("Caption")), DISPID_UNKNOWN);
    }

    // Three tooltips are added in a known order, each with its control's name as text, so the text
    // tells which one a lookup found.
    void lookups()
    {
        QWidget form;
        QList<QWidget *> controls;
        for (const char *name : {"lstItemViewer", "tvwCategories", "txtFind"}) {
            controls.append(new QWidget(&form));
            controls.last()->setObjectName(QLatin1String(name));
        }
        ComPtr<_ToolTips> tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        // Late-bound Add with the style left out.
        for (QWidget *c : controls) {
            VARIANT r;
            QCOMPARE(
                dispInvoke(tips.get(), QStringLiteral("Add"), DISPATCH_METHOD,
                           {MakeVariantDispatch(ControlObject(c).get()), vstr(c->objectName()), MakeVariantMissing()},
                           &r),
                S_OK);
            QCOMPARE(r.vt, VT_DISPATCH);
            VariantClear(&r);
        }
        // Takes over the index and clears it, so callers can pass a fresh variant straight in. The
        // tooltip's reference is adopted, and a failed lookup gives an empty pointer.
        auto item = [&](VARIANT index) {
            _ToolTip *t = nullptr;
            const HRESULT h = tips->get_Item(&index, &t);
            VariantClear(&index);
            return SUCCEEDED(h) ? ComPtr<_ToolTip>::adopt(t) : ComPtr<_ToolTip>();
        };
        // The control object itself serves as a key; the two lookups below, by name in another
        // case and by position 2, must reach the same tooltip.
        const ComPtr<_ToolTip> byControl = item(MakeVariantDispatch(ControlObject(controls[1]).get()));
        QVERIFY(byControl);
        QCOMPARE(text(byControl.get()), QStringLiteral("tvwCategories"));
        QCOMPARE(identity(item(vstr(QStringLiteral("TVWcategories"))).get()).get(), identity(byControl.get()).get());
        QCOMPARE(identity(item(MakeVariantLong(2)).get()).get(), identity(byControl.get()).get());
        VARIANT r8;
        r8.vt = VT_R8;
        // A floating-point 2.0 is taken as position 2, not refused as a wrong type.
        r8.dblVal = 2.0;
        QCOMPARE(identity(item(r8).get()).get(), identity(byControl.get()).get());
        // A variant by reference, as a client passes its own variable.
        VARIANT key = vstr(QStringLiteral("txtfind"));
        VARIANT ref;
        ref.vt = VT_VARIANT | VT_BYREF;
        // The reference variant only points at key and owns nothing, so key alone is cleared
        // afterwards.
        ref.pvarVal = &key;
        _ToolTip *t = nullptr;
        QCOMPARE(tips->get_Item(&ref, &t), S_OK);
        QCOMPARE(text(t), QStringLiteral("txtFind"));
        // get_Item hands out a reference with the raw pointer, so it is released by hand here.
        t->Release();
        VariantClear(&key);

        // The enumerator goes in collection order.
        ComPtr<IUnknown> unk;
        QCOMPARE(tips->NewEnum(unk.put()), S_OK);
        ComPtr<IEnumVARIANT> e = unk.as<IEnumVARIANT>();
        QVERIFY(e);
        QStringList order;
        VARIANT v;
        uint32_t got = 0;
        // Next returns S_FALSE once it delivers fewer items than asked for, which ends the loop
        // after the third tooltip.
        while (e->Next(1, &v, &got) == S_OK && got == 1) {
            ComPtr<_ToolTip> tt;
            v.pdispVal->QueryInterface(_ToolTip::iid, tt.putVoid());
            order << text(tt.get());
            VariantClear(&v);
        }
        QCOMPARE(order, (QStringList{"lstItemViewer", "tvwCategories", "txtFind"}));

        // Remove by position; positions close up.
        VARIANT two = MakeVariantLong(2);
        // Position 2 was tvwCategories; once it is gone, txtFind moves from 3 to 2.
        QCOMPARE(tips->Remove(&two), S_OK);
        int32_t n = 0;
        tips->get_Count(&n);
        QCOMPARE(n, 2);
        QCOMPARE(text(item(MakeVariantLong(2)).get()), QStringLiteral("txtFind"));
        // The removed tooltip lives on while held, with its window.
        QCOMPARE(tipWindows().size(), 3);
        QCOMPARE(text(byControl.get()), QStringLiteral("tvwCategories"));
    }

    void textReplacesTheWindow()
    {
        QWidget form;
        auto *list = new QWidget(&form);
        list->setObjectName(QStringLiteral("lstItemViewer"));
        ComPtr<_ToolTips> tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        ComPtr<_ToolTip> tip;
        // The window exists as soon as Add attached the tooltip, even with an empty text.
        QCOMPARE(add(tips.get(), list, QString(), nullptr, &tip), S_OK);
        QCOMPARE(tipWindows().size(), 1);
        QWidget *window = tipWindows().first();
        // The handle is kept as well as the pointer, because a new window may get the address of
        // the old one but never its handle.
        const HWND before = HandleOfWidget(window);

        // Setting the text it already has leaves the window alone: same widget, same handle.
        QCOMPARE(setText(tip.get(), QString()), S_OK);
        QCOMPARE(tipWindows().first(), window);
        QCOMPARE(HandleOfWidget(tipWindows().first()), before);

        QCOMPARE(setText(tip.get(), QStringLiteral("Title\r\nType: JPG")), S_OK);
        QCOMPARE(tipWindows().size(), 1);
        const HWND after = HandleOfWidget(tipWindows().first());
        // A changed text destroys the window and makes a new one, so there is still one window but
        // with another handle.
        QVERIFY(after != before);
        QCOMPARE(WidgetOfHandle(before), nullptr);

        // The comparison is case-sensitive.
        QCOMPARE(setText(tip.get(), QStringLiteral("title\r\nType: JPG")), S_OK);
        // "Title" and "title" count as different texts, unlike control names, so the window is
        // replaced again.
        QVERIFY(HandleOfWidget(tipWindows().first()) != after);
        QCOMPARE(text(tip.get()), QStringLiteral("title\r\nType: JPG"));
    }

    void releaseDestroysWindowsNobodyHolds()
    {
        QWidget form;
        auto *a = new QWidget(&form);
        a->setObjectName(QStringLiteral("a"));
        auto *b = new QWidget(&form);
        b->setObjectName(QStringLiteral("b"));
        ComPtr<_ToolTips> tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        // Only the second tooltip is held outside the collection, which makes the two fare
        // differently when the collection goes.
        ComPtr<_ToolTip> held;
        QCOMPARE(add(tips.get(), a, QStringLiteral("A")), S_OK);
        QCOMPARE(add(tips.get(), b, QStringLiteral("B"), nullptr, &held), S_OK);
        QCOMPARE(tipWindows().size(), 2);
        // Releasing the collection drops its references: the first tooltip dies with its window,
        // the second lives on through held.
        tips.reset();
        QCOMPARE(tipWindows().size(), 1);
        QCOMPARE(text(held.get()), QStringLiteral("B"));
        held.reset();
        QCOMPARE(tipWindows().size(), 0);
    }

    // The window comes with Add, which attaches the tooltip to a control. Without that, setting or
    // changing the text only stores it.
    void unattachedToolTipKeepsTextWithoutWindow()
    {
        ComPtr<_ToolTip> tip = create<_ToolTip>(hoverly::CLSID_ToolTip);
        QCOMPARE(setText(tip.get(), QStringLiteral("alone")), S_OK);
        QCOMPARE(text(tip.get()), QStringLiteral("alone"));
        QCOMPARE(tipWindows().size(), 0);
        QCOMPARE(setText(tip.get(), QStringLiteral("still alone")), S_OK);
        QCOMPARE(tipWindows().size(), 0);
    }

    void controlDestroyedBeforeItsToolTip()
    {
        QWidget form;
        auto *list = new QWidget(&form);
        list->setObjectName(QStringLiteral("lstItemViewer"));
        // Keeps the control object alive beyond its widget, so it can be used as a key after the
        // widget is gone.
        ComPtr<IDispatch> control = ControlObject(list);
        ComPtr<_ToolTips> tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        ComPtr<_ToolTip> tip;
        QCOMPARE(add(tips.get(), list, QStringLiteral("x"), nullptr, &tip), S_OK);
        // Deleting the child also takes it off the form, so the form does not delete it a second
        // time.
        delete list;
        // Nothing refers to the dead control: its tooltip still works, never shows, and ends cleanly.
        QCOMPARE(setText(tip.get(), QStringLiteral("y")), S_OK);
        QCOMPARE(tipWindows().size(), 1);
        bool shown = true;
        // Called by name through the meta-object, so the test does not need the window's class.
        // shown starts as true, so a call that returned nothing would fail the next check.
        QVERIFY(QMetaObject::invokeMethod(tipWindows().first(), "popUp", Q_RETURN_ARG(bool, shown)));
        QVERIFY(!shown);
        // Its control object cannot name it any more.
        VARIANT index = MakeVariantDispatch(control.get());
        VARIANT_BOOL exists = VARIANT_TRUE;
        QCOMPARE(tips->Exists(&index, &exists), S_OK);
        QCOMPARE(exists, VARIANT_FALSE);
        _ToolTip *t = nullptr;
        // 0x1B6 is 438. get_Item has to read the control's name and reports that failure, while
        // Exists above turns the same case into a plain false.
        QCOMPARE(uint32_t(tips->get_Item(&index, &t)), 0x800A01B6u);
        VariantClear(&index);
        // The collection still holds the tooltip after this, so its window goes only with the
        // collection on the next line, long after its control; cleanup then checks that none is
        // left.
        tip.reset();
        tips.reset();
    }
};

KALVET_TEST_MAIN(TestHoverlyToolTips)
#include "tst_hoverlytooltips.moc"
