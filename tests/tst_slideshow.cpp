// The slide show: the listed items' pictures in the list's order, the timer, buttons and keys that
// step through them, pictures fitted to the window, and items that cannot be shown.
#include "core/DocumentItem.h"
#include "core/Globals.h"
#include "core/basImage.h"
#include "dialogs/frmSlideShow.h"
#include "mainwindow/frmMain.h"
#include "support/faketrayarea.h"
#include "support/mainparts.h"
#include "platform/fs.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/tray.h"
#include "support/browsefixture.h"
#include "support/dialogparts.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

const QColor kBack(0x40, 0x40, 0x40);

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray png(int width, int height, QColor colour) { return encoded(solid(width, height, colour), "PNG"); }
QByteArray jpeg(int width, int height, QColor colour) { return encoded(solid(width, height, colour), "JPEG"); }

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
           && std::abs(a.blue() - b.blue()) < 12;
}

// The colour in the middle of the slide's picture, or an invalid colour when the slide is empty.
QColor centre(const frmSlideShow &w)
{
    const QImage p = w.shownPicture();
    return p.isNull() ? QColor() : p.pixelColor(p.width() / 2, p.height() / 2);
}

// The show's controls; its buttons by their index (First, Last, Previous, Next, Pause, Play).
QToolButton *cmdControls(const frmSlideShow &w, int index)
{
    return child<QToolButton>(w, qPrintable(QStringLiteral("cmdControls_%1").arg(index)));
}
QTimer *tmrShow(const frmSlideShow &w) { return child<QTimer>(w, "tmrShow"); }
QLabel *picShow(const frmSlideShow &w) { return child<QLabel>(w, "picShow"); }
QFrame *fraControls(const frmSlideShow &w) { return child<QFrame>(w, "fraControls"); }

} // namespace

class TestSlideShow : public QObject {
    Q_OBJECT
    BrowseFixture *m_fx = nullptr;
    QList<SlideItem> m_list;

    void add(const QString &id, const QString &title, const QString &type, const ItemSpec &fields)
    {
        ItemSpec item = fields;
        item.id = id;
        item.title = title;
        m_fx->addItem(item);
        m_list.append({id, title, type});
    }
    void addStored(const QString &id, const QString &title, const QByteArray &bytes, int width = 0, int height = 0)
    {
        ItemSpec s;
        s.fileData = bytes;
        s.fileType = QStringLiteral("jpg");
        s.width = width;
        s.height = height;
        add(id, title, QStringLiteral("jpg"), s);
    }
    // A window of a known size whose timer never fires on its own during a test.
    std::unique_ptr<frmSlideShow> window(QSize size = QSize(900, 700))
    {
        auto w = std::make_unique<frmSlideShow>(m_list);
        w->resize(size);
        w->load();
        return w;
    }

private slots:
    void init()
    {
        TestAnswerer::reset();
        WindowAnswerer::reset();
        g.settings = Settings();
        g.settings.SlideShowFrameRate = 600000;
        m_fx = new BrowseFixture;
        QVERIFY(m_fx->isValid());
        m_list.clear();
    }
    void cleanup()
    {
        delete m_fx;
        WindowAnswerer::reset();
    }

    // Every listed item takes a slide in the list's order; what is no picture leaves its slide
    // empty without a message, and the show wraps round to the first item.
    void slidesFollowTheListAndSkipNonPictures()
    {
        const QString referenced = QDir(m_fx->folder()).filePath(QStringLiteral("green.png"));
        {
            QFile f(referenced);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(png(120, 80, Qt::green));
        }
        QByteArray broken = jpeg(64, 64, Qt::yellow);
        broken.truncate(40); // a JPEG's signature with its data cut away
        addStored(QStringLiteral("<ID>1"), QStringLiteral("Red"), png(100, 60, Qt::red), 100, 60);
        addStored(QStringLiteral("<ID>2"), QStringLiteral("Manual"), QByteArray("%PDF-1.4\n%\xe2\xe3\n1 0 obj\n"));
        addStored(QStringLiteral("<ID>3"), QStringLiteral("Blue"), jpeg(90, 70, Qt::blue), 90, 70);
        ItemSpec ref;
        ref.fileLocation = referenced;
        add(QStringLiteral("<ID>4"), QStringLiteral("Green"), QStringLiteral("png"), ref);
        addStored(QStringLiteral("<ID>5"), QStringLiteral("Broken"), broken, 64, 64);
        ItemSpec link;
        link.type = dtWebLink;
        link.title = QStringLiteral("http://127.0.0.1:1/picture.png");
        add(QStringLiteral("<ID>6"), QStringLiteral("http://127.0.0.1:1/picture.png"), QStringLiteral("url"), link);

        const QStringList tempBefore = QDir(PrivateTempFolder()).entryList(QDir::Files);
        auto w = window();
        QVERIFY(tmrShow(*w)->isActive());
        QCOMPARE(tmrShow(*w)->interval(), 600000);
        QCOMPARE(w->mlCount, 6);
        QCOMPARE(w->mlIndex, 0); // the first slide comes with the first tick
        QVERIFY(w->shownPicture().isNull());

        struct Expect {
            QString caption;
            QColor colour;
        };
        const QList<Expect> expected{
            {"Slide Show - Red.jpg", Qt::red},     {"Slide Show - Manual.jpg", QColor()},
            {"Slide Show - Blue.jpg", Qt::blue},   {"Slide Show - Green.png", Qt::green},
            {"Slide Show - Broken.jpg", QColor()}, {"Slide Show - http://127.0.0.1:1/picture.png.url", QColor()},
            {"Slide Show - Red.jpg", Qt::red},
        };
        for (int i = 0; i < expected.size(); ++i) {
            fireTimer(tmrShow(*w));
            QCOMPARE(w->mlIndex, i % 6 + 1);
            QCOMPARE(w->windowTitle(), expected[i].caption);
            const QColor c = centre(*w);
            QCOMPARE(c.isValid(), expected[i].colour.isValid());
            if (c.isValid())
                QVERIFY2(near(c, expected[i].colour), qPrintable(c.name()));
            QCOMPARE(picShow(*w)->pixmap().isNull(), !c.isValid());
            QVERIFY(!w->mbBusy);
        }
        QVERIFY(TestAnswerer::boxes().isEmpty());
        QVERIFY(QFile::exists(referenced)); // a file the item only refers to is left alone
        QCOMPARE(QDir(PrivateTempFolder()).entryList(QDir::Files), tempBefore); // decoded in memory
    }

    // An item with neither stored nor referenced file shows the placeholder; an item gone from
    // the catalogue leaves the slide empty under the plain caption.
    void placeholderAndMissingItem()
    {
        ItemSpec nothing;
        nothing.fileLocation = QDir(m_fx->folder()).filePath(QStringLiteral("gone.jpg"));
        add(QStringLiteral("<ID>1"), QStringLiteral("Nothing"), QStringLiteral("jpg"), nothing);
        m_list.append({QStringLiteral("<ID>missing"), QStringLiteral("Orphan"), QString()});

        auto w = window();
        fireTimer(tmrShow(*w));
        QCOMPARE(w->shownPicture().size(), NoImagePicture().size());
        QCOMPARE(w->windowTitle(), QStringLiteral("Slide Show - Nothing.jpg"));
        fireTimer(tmrShow(*w));
        QVERIFY(w->shownPicture().isNull());
        QCOMPARE(w->windowTitle(), QStringLiteral("Slide Show"));
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // Buttons and keys on three items. Steps: t tick, f/l/p/n the First, Last, Previous and Next
    // buttons, P Pause, y Play, space and enter keys (sent to a button, which the window sees first).
    void navigation_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("running");
        QTest::newRow("next after the last wraps to the first") << "tttn" << 1 << true;
        QTest::newRow("previous before the first wraps to the last") << "tp" << 3 << true;
        QTest::newRow("first") << "ttf" << 1 << true;
        QTest::newRow("last") << "tl" << 3 << true;
        QTest::newRow("ticks wrap") << "tttt" << 1 << true;
        QTest::newRow("space steps") << "t " << 2 << true;
        QTest::newRow("enter steps") << "t\r" << 2 << true;
        QTest::newRow("space before the first tick") << " " << 1 << true;
        QTest::newRow("pause stops the timer") << "tP" << 1 << false;
        QTest::newRow("space after pause keeps it stopped") << "tP " << 2 << false;
        QTest::newRow("buttons after pause keep it stopped") << "tPn" << 2 << false;
        QTest::newRow("play restarts without stepping") << "ttPy" << 2 << true;
    }
    void navigation()
    {
        QFETCH(QString, steps);
        QFETCH(int, index);
        QFETCH(bool, running);
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i)
            addStored(QStringLiteral("<ID>%1").arg(i), QStringLiteral("P%1").arg(i), png(50, 40, colours[i]));
        auto w = window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (const QChar step : steps) {
            switch (step.unicode()) {
            case 't': fireTimer(tmrShow(*w)); break;
            case 'f': cmdControls(*w, 0)->click(); break;
            case 'l': cmdControls(*w, 1)->click(); break;
            case 'p': cmdControls(*w, 2)->click(); break;
            case 'n': cmdControls(*w, 3)->click(); break;
            case 'P': cmdControls(*w, 4)->click(); break;
            case 'y': cmdControls(*w, 5)->click(); break;
            case ' ': QTest::keyClick(cmdControls(*w, 3), Qt::Key_Space); break;
            case '\r': QTest::keyClick(cmdControls(*w, 3), Qt::Key_Return); break;
            }
        }
        QCOMPARE(w->mlIndex, index);
        QVERIFY(near(centre(*w), colours[index - 1]));
        QCOMPARE(w->windowTitle(), QStringLiteral("Slide Show - P%1.jpg").arg(index - 1));
        QCOMPARE(tmrShow(*w)->isActive(), running);
        QCOMPARE(tmrShow(*w)->interval(), 600000);
        QVERIFY(w->isVisible());
    }

    void buttonsCarryTheirTips()
    {
        auto w = window();
        const QStringList tips{"Go to First Image", "Go to Last Image", "View Previous Image",
                               "View Next Image",   "Pause Slide Show", "Play Slide Show"};
        QCOMPARE(fraControls(*w)->findChildren<QToolButton *>().size(), 6);
        // Left to right: First, Previous, Next, Last, Pause, Play.
        const QList<int> order{0, 2, 3, 1, 4, 5};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(cmdControls(*w, i)->toolTip(), tips[i]);
            QVERIFY(!cmdControls(*w, i)->icon().isNull());
        }
        for (int i = 1; i < 6; ++i)
            QVERIFY(cmdControls(*w, order[i])->x() > cmdControls(*w, order[i - 1])->x());
    }

    // Escape, the close box and the opener's delete all end the timer with the window.
    void leavingStopsTheShow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("close") << "close";
        QTest::newRow("paused then escape") << "paused";
    }
    void leavingStopsTheShow()
    {
        QFETCH(QString, how);
        addStored(QStringLiteral("<ID>1"), QStringLiteral("One"), png(30, 30, Qt::red));
        addStored(QStringLiteral("<ID>2"), QStringLiteral("Two"), png(30, 30, Qt::blue));
        auto w = window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        fireTimer(tmrShow(*w));
        if (how == QLatin1String("paused")) {
            cmdControls(*w, 4)->click();
            cmdControls(*w, 5)->click();
        }
        QVERIFY(tmrShow(*w)->isActive());
        if (how == QLatin1String("close"))
            w->close();
        else
            QTest::keyClick(picShow(*w), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(!tmrShow(*w)->isActive());
        QCOMPARE(w->mlIndex, 1);
    }

    // Through the opener: a modal show that the user ends with Escape, and no timer left behind.
    void openerRunsTheShow()
    {
        addStored(QStringLiteral("<ID>1"), QStringLiteral("One"), png(30, 30, Qt::red));
        QTimer *timer = nullptr;
        int index = -1;
        WindowAnswerer::queue<frmSlideShow>([&](frmSlideShow &w) {
            timer = tmrShow(w);
            QVERIFY(timer->isActive());
            fireTimer(tmrShow(w));
            index = w.mlIndex;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &escape);
            QVERIFY(escape.isAccepted()); // the show took the key and ended itself
            QVERIFY(!tmrShow(w)->isActive());
        });
        frmSlideShow w(m_list);
        w.run();
        QCOMPARE(WindowAnswerer::shown(), QStringList{QStringLiteral("frmSlideShow")});
        QCOMPARE(index, 1);
        QVERIFY(!tmrShow(w)->isActive());
    }

    void emptyListShowsTheNoticeOnly()
    {
        frmSlideShow w(m_list);
        QCOMPARE(w.run(), int(QDialog::Rejected));
        QVERIFY(w.endedAtLoad());
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt,
                 QStringLiteral("There are no images to view from the selected category."));
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Slide Show"));
        QCOMPARE(TestAnswerer::boxes().first().style, int(vb::vbExclamation));
        QVERIFY(WindowAnswerer::shown().isEmpty());
        QVERIFY(!tmrShow(w)->isActive());
        QVERIFY(!w.isVisible());
        QVERIFY(w.shownPicture().isNull());
    }

    // A picture larger than the usable area becomes a bitmap of the area's size (only the sides
    // that are too large are cut) with the picture fitted on the window's colour; one that fits is
    // shown at its own size, centred, and raised clear of the buttons.
    void picturesFitTheWindow_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("stored"); // False: the item only refers to the file
        QTest::addColumn<bool>("fitted");
        QTest::newRow("wide stored jpeg") << QSize(4000, 1000) << true << true;
        QTest::newRow("wide referenced jpeg") << QSize(4000, 1000) << false << true;
        QTest::newRow("tall stored jpeg") << QSize(300, 2000) << true << true;
        QTest::newRow("fits") << QSize(200, 100) << true << false;
        QTest::newRow("fits but reaches the buttons") << QSize(200, 630) << true << false;
    }
    void picturesFitTheWindow()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, stored);
        QFETCH(bool, fitted);
        const QByteArray bytes = jpeg(picture.width(), picture.height(), Qt::red);
        if (stored) {
            addStored(QStringLiteral("<ID>1"), QStringLiteral("Big"), bytes, picture.width(), picture.height());
        } else {
            const QString path = QDir(m_fx->folder()).filePath(QStringLiteral("big.jpg"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            ItemSpec ref;
            ref.fileLocation = path;
            add(QStringLiteral("<ID>1"), QStringLiteral("Big"), QStringLiteral("jpg"), ref);
        }
        auto w = window(QSize(900, 700));
        QCOMPARE(w->msngMaxWidth, float(900 * 15 - 1000) / 15.f);
        QCOMPARE(w->msngMaxHeight, float(700 * 15 - 1000) / 15.f);
        fireTimer(tmrShow(*w));
        const QImage shown = w->shownPicture();
        QVERIFY(!shown.isNull());
        if (fitted) {
            const int maxW = 833, maxH = 633; // 832.67 and 632.67 rounded
            const QSize box(picture.width() > w->msngMaxWidth ? maxW : picture.width(),
                            picture.height() > w->msngMaxHeight ? maxH : picture.height());
            QCOMPARE(shown.size(), box);
            QVERIFY(near(shown.pixelColor(box.width() / 2, box.height() / 2), Qt::red));
            // The margins left by the fit are the window's colour.
            const QPoint margin = picture.width() * box.height() > picture.height() * box.width()
                                      ? QPoint(box.width() / 2, 1)
                                      : QPoint(1, box.height() / 2);
            QVERIFY(near(shown.pixelColor(margin), kBack));
        } else {
            QCOMPARE(shown.size(), picture);
        }
        const QRect at = picShow(*w)->geometry();
        QCOMPARE(at.size(), shown.size());
        QVERIFY(std::abs(at.center().x() - 450) <= 1);
        QVERIFY(at.top() >= 0);
        QVERIFY(at.bottom() < fraControls(*w)->y());
        QVERIFY(std::abs(fraControls(*w)->geometry().center().x() - 450) <= 1);
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // The main window opens the show on its own item list.
    void mainWindowOpensTheShowOnItsList()
    {
        g.settings.Database = m_fx->databasePath();
        g.sConfigFile = QDir(m_fx->folder()).filePath(QStringLiteral("config.ini"));
        g.bFirstRun = false;
        FakeTrayArea tray;
        tray::setArea(&tray);
        frmMain main;
        TestAnswerer::reset();
        // The slide takes its picture by the row's key and its caption from the row's texts.
        addStored(QStringLiteral("<ID>1"), QStringLiteral("One"), png(30, 30, Qt::red));
        lstItemViewer(main)->Clear();
        ListItem listed;
        listed.key = QStringLiteral("<ID>1");
        listed.text = QStringLiteral("Listed");
        listed.subItems = {QString(), QString(), QStringLiteral("JPG")};
        lstItemViewer(main)->Add(listed);
        int count = -1;
        QString caption;
        WindowAnswerer::queue<frmSlideShow>([&](frmSlideShow &w) {
            count = w.mlCount;
            fireTimer(tmrShow(w));
            caption = w.windowTitle(); // names the item only when its key found it
        });
        main.ViewSlideShow();
        QCOMPARE(count, 1);
        QCOMPARE(caption, QStringLiteral("Slide Show - Listed.JPG"));
        QVERIFY(WindowAnswerer::shown().contains(QStringLiteral("frmSlideShow")));
        tray::setArea(nullptr);
    }
};

KALVET_TEST_MAIN(TestSlideShow)
#include "tst_slideshow.moc"
