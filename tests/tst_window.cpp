// SPDX-License-Identifier: GPL-3.0-or-later
// The window: its form, the item lists, "Load Default", the two interaction rules, typing limits,
// the choice-only lists and the link label.
#include "config/fields.h"
#include "refusedfile.h"
#include "ui/mainwindow.h"
#include "ui/positiondialog.h"
#include "ui/windowfields.h"
#include "ui_mainwindow.h"

#include <memory>
#include <QtTest>
#include <QtWidgets>

using namespace Qt::StringLiterals;

namespace {

// The settings file of a test: every port the scan tries points at a missing device, so the
// window never touches the machine's serial ports.
QString writeSettings(const QTemporaryDir &dir, const QString &extra = {})
{
    const QString path = dir.filePath(u"DURUzuv.ini"_s);
    QFile file(path);
    // An empty path goes back to the caller when the file cannot be created, and the tests that
    // expect values from the settings then fail on their own checks.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // par5 is the port the window shows at start: startUp and loadDefaults both expect COM7 in
    // CmbCommPort because of this line.
    QByteArray text = "[DURUzuv]\r\npar5=COM7\r\n[PortMap]\r\n";
    for (int n = 1; n <= 16; ++n)
        text += "COM" + QByteArray::number(n) + '=' + dir.filePath(u"none"_s).toUtf8() + "\r\n";
    // The extra text lands after the last PortMap entry, so it has to open a section of its own,
    // as linkAddress does with "[Link]"; bare keys would count as further port mappings.
    text += extra.toUtf8();
    file.write(text);
    return path;
}

// Finds a control at any depth below the window by its object name. A name that is missing, or
// that belongs to a widget of another class than T, gives null, so both have to match the form.
template <typename T> T *control(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

// Picks an item from a list the way a user does: opens the list and clicks the item.
void pick(QComboBox *box, const QString &item)
{
    // The popup has to be open before the item's place is asked for, since the view lays out its
    // rows when shown. The click goes to the viewport, the part of an item view that receives
    // mouse events. The item has to be spelled exactly as in the list, as findText gives -1
    // otherwise and there is no row to click.
    box->showPopup();
    QAbstractItemView *view = box->view();
    const QModelIndex index = box->model()->index(box->findText(item), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// The contrast ratio of two colours as the web's accessibility guidelines define it.
qreal contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB curve, which is a straight line close to black and a power function
        // above it, because luminance may only be summed from linear channel values.
        const auto linear = [](qreal v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // Dividing the lighter by the darker makes the order of the arguments irrelevant and the
    // result at least 1. Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours
    // give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Stands in for the browser in linkAddress. QDesktopServices calls its handler by slot name with a
// QUrl, which is why this has to be a QObject with a slot and cannot be a plain function. The
// addresses are kept in the order they arrive, so a second opening would show as well.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Drives the window as a user would, with synthesized keys and clicks, and reads the result back
// from the controls by object name. Tests of the whole window get it from fresh(), while
// choiceOnly, checkAndOptionStates and everyRowHasItsControl set up the bare form without it. A
// function ending in _data fills the table whose rows the function of the same name then runs
// through one by one. Tests that depend on keyboard focus show the window and wait until it is
// active, since Qt reports a focus widget only for an active window.
class TestWindow : public QObject
{
    Q_OBJECT

private:
    // Declared before the window so that destruction, which runs in reverse order, takes the
    // window down while the directory with its settings file still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;

    // Replaces the window of the current test with a new one on a new settings file. The reference
    // stays good until the next call or until cleanup().
    MainWindow &fresh(const QString &extraSettings = {})
    {
        // The old window goes first: the assignment to m_dir deletes the old directory, and the
        // window must not outlive the settings file it was given.
        m_window.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_window = std::make_unique<MainWindow>(writeSettings(*m_dir, extraSettings));
        return *m_window;
    }

private slots:
    // QtTest calls this after each test function and after each data row, even one that failed or
    // was skipped, so no window or settings file carries over into the next.
    void cleanup()
    {
        m_window.reset();
        m_dir.reset();
    }

    // The expected place of each control, relative to its parent and not to the window.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        // The object name also serves as the row's name, so a failure report says which control is
        // off. The rectangle is x, y, width, height.
        const auto row = [](const char *name, const char *cls, const char *parent, QRect r) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls)
                                << QString::fromLatin1(parent) << r;
        };
        row("Command9", "QPushButton", "MainWindow", {0, 0, 345, 545});
        row("Frame10", "QGroupBox", "MainWindow", {8, 8, 201, 185});
        row("Frame3", "QGroupBox", "MainWindow", {216, 8, 121, 89});
        row("Frame6", "QGroupBox", "MainWindow", {216, 104, 121, 89});
        row("Frame9", "QGroupBox", "MainWindow", {8, 197, 105, 33});
        row("Frame7", "QGroupBox", "MainWindow", {120, 197, 113, 33});
        row("Frame1", "QGroupBox", "MainWindow", {240, 197, 97, 33});
        row("Frame5", "QGroupBox", "MainWindow", {8, 233, 329, 81});
        row("Frame2", "QGroupBox", "MainWindow", {8, 317, 329, 49});
        row("Frame4", "QGroupBox", "MainWindow", {8, 368, 329, 81});
        // The one frame inside another frame: at (208, 13) in Frame4, which itself starts at (8,
        // 368), it appears at (216, 381) in the window.
        row("Frame8", "QGroupBox", "Frame4", {208, 13, 113, 57});
        row("Frame11", "QGroupBox", "MainWindow", {8, 456, 329, 57});
        row("Frame12", "QGroupBox", "MainWindow", {8, 520, 265, 17});
        row("Label4", "QLabel", "Frame10", {8, 19, 49, 17});
        row("Text1", "QLineEdit", "Frame10", {64, 17, 53, 20});
        row("Label9", "QLabel", "Frame10", {120, 19, 9, 9});
        row("Combo5", "QComboBox", "Frame10", {128, 17, 41, 20});
        row("Label8", "QLabel", "Frame10", {173, 20, 25, 17});
        row("Label5", "QLabel", "Frame10", {8, 45, 57, 17});
        row("Combo1", "QComboBox", "Frame10", {64, 43, 121, 20});
        row("Label6", "QLabel", "Frame10", {24, 72, 41, 17});
        row("Combo7", "QComboBox", "Frame10", {64, 70, 33, 20});
        row("Label7", "QLabel", "Frame10", {104, 72, 49, 17});
        row("Text4", "QLineEdit", "Frame10", {152, 70, 17, 21});
        row("Label10", "QLabel", "Frame10", {8, 105, 57, 17});
        row("Combo2", "QComboBox", "Frame10", {64, 104, 65, 20});
        row("Check1", "QCheckBox", "Frame10", {136, 104, 57, 17});
        row("Label11", "QLabel", "Frame10", {8, 136, 81, 25});
        row("Text7", "QLineEdit", "Frame10", {96, 132, 89, 20});
        row("Label12", "QLabel", "Frame10", {8, 160, 73, 17});
        row("Text6", "QLineEdit", "Frame10", {96, 157, 89, 20});
        row("Option2_0", "QRadioButton", "Frame3", {16, 20, 89, 17});
        row("Option2_1", "QRadioButton", "Frame3", {16, 40, 97, 17});
        row("Option2_2", "QRadioButton", "Frame3", {16, 60, 97, 17});
        row("Check4", "QCheckBox", "Frame6", {8, 17, 105, 17});
        row("Label15", "QLabel", "Frame6", {16, 40, 33, 17});
        row("Combo6", "QComboBox", "Frame6", {48, 36, 49, 20});
        row("Label16", "QLabel", "Frame6", {16, 65, 41, 17});
        row("Combo4", "QComboBox", "Frame6", {48, 61, 49, 20});
        row("Check2", "QCheckBox", "Frame9", {8, 13, 89, 17});
        row("Check5", "QCheckBox", "Frame7", {8, 13, 89, 17});
        row("Check3", "QCheckBox", "Frame1", {8, 13, 73, 17});
        row("Label14", "QLabel", "Frame5", {16, 19, 73, 17});
        row("Combo3", "QComboBox", "Frame5", {80, 16, 97, 20});
        row("Label13", "QLabel", "Frame5", {192, 19, 81, 17});
        row("Text10", "QLineEdit", "Frame5", {280, 16, 33, 18});
        row("Check6", "QCheckBox", "Frame5", {24, 48, 89, 17});
        row("Text2", "QLineEdit", "Frame5", {136, 48, 169, 20});
        row("Label2", "QLabel", "Frame2", {16, 20, 33, 17});
        row("Text3", "QLineEdit", "Frame2", {64, 16, 65, 20});
        row("Label1", "QLabel", "Frame2", {136, 20, 33, 17});
        row("Label21", "QLabel", "Frame2", {232, 20, 33, 17});
        row("Text5", "QLineEdit", "Frame2", {272, 16, 33, 20});
        row("CmbCommPort", "QComboBox", "Frame4", {8, 16, 89, 20});
        row("Command1", "QPushButton", "Frame4", {104, 16, 89, 25});
        row("Command0", "QPushButton", "Frame4", {8, 48, 89, 25});
        row("Command2", "QPushButton", "Frame4", {104, 48, 89, 25});
        row("Label17", "QLabel", "Frame8", {0, 24, 113, 25});
        row("Label19", "QLabel", "Frame11", {4, 16, 323, 37});
        row("Label20", "QLabel", "Frame12", {32, 0, 204, 12});
        row("Command3", "QPushButton", "MainWindow", {280, 520, 49, 20});
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        const MainWindow &window = fresh();
        const auto *w = window.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        // A control may be a standard widget's own kind, as the port chooser is a combo box.
        QVERIFY2(w->inherits(qPrintable(className)), w->metaObject()->className());
        QCOMPARE(w->parentWidget()->objectName(), parentName);
        if (name == u"Label20") {
            // The link label sizes itself to its text.
            QCOMPARE(w->pos(), geometry.topLeft());
            QCOMPARE(w->size(), w->sizeHint());
            // right() is x + width - 1, so the label may reach the last column of its frame but
            // not pass it. Starting at 32 in the 265 pixel wide Frame12, it can be up to 233
            // pixels wide. The 204 by 12 in its row are not compared, since the text's size
            // depends on the font.
            QVERIFY(w->geometry().right() < w->parentWidget()->width());
        } else {
            QCOMPARE(w->geometry(), geometry);
        }
        // Asks whether the control would show if the window did, which works here although the
        // window is never shown.
        QVERIFY(w->isVisibleTo(&window));
    }

    void window()
    {
        MainWindow &window = fresh();
        QCOMPARE(window.windowTitle(), u"Norvo CONFIG"_s);
        QCOMPARE(window.geometry(), QRect(132, 173, 345, 545));
        // Equal minimum and maximum sizes fix the window's size, which the absolute positions in
        // layout_data rely on.
        QCOMPARE(window.minimumSize(), QSize(345, 545));
        QCOMPARE(window.maximumSize(), QSize(345, 545));
        // The icon is built in, pixel for pixel the one installed beside the program.
        const QImage packaged(u":/icons/norvo-config.png"_s);
        QCOMPARE(packaged.size(), QSize(64, 64));
        // QImage's comparison takes the pixel format into account, so the icon's image is first
        // brought to the format of the packaged one; otherwise equal pixels could still compare as
        // different.
        QCOMPARE(window.windowIcon().pixmap(64, 64).toImage().convertToFormat(packaged.format()),
                 packaged);
        // The background button lies behind everything else.
        QCOMPARE(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).first()->objectName(),
                 u"Command9"_s);
        QVERIFY(!control<QPushButton>(window, "Command2")->isEnabled());
        QCOMPARE(control<QLabel>(window, "Label17")->text(), u"Norvo CONFIG By Vemrak"_s);
        QVERIFY(control<QLabel>(window, "Label19")->text().isEmpty());

        // The window's reading order (tst_accessibility follows it by Tab, by name).
        const QStringList order = {"Text1",     "Combo5",    "Combo1",   "Combo7",  "Text4",
                                   "Combo2",    "Check1",    "Text7",    "Text6",   "Option2_0",
                                   "Option2_1", "Option2_2", "Check4",   "Combo6",  "Combo4",
                                   "Check2",    "Check5",    "Check3",   "Combo3",  "Text10",
                                   "Check6",    "Text2",     "Text3",    "Text5",   "CmbCommPort",
                                   "Command1",  "Command0",  "Command2", "Label19", "Command3"};
        QStringList chain;
        // The focus chain is a ring through the widgets of the window, including labels, frames
        // and the inner parts of combo boxes. The walk starts at Text1, keeps the names that occur
        // in the expected order, each at its first visit, and stops when it is back at Text1.
        QWidget *w = control<QWidget>(window, "Text1");
        do {
            if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain.append(w->objectName());
            w = w->nextInFocusChain();
        } while (w->objectName() != u"Text1"_s);
        QCOMPARE(chain, order);
        // The background button fills the whole window, so it must not take the focus by Tab or by
        // a click beside the other controls.
        QCOMPARE(control<QWidget>(window, "Command9")->focusPolicy(), Qt::NoFocus);

        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(window, "Text1"));
    }

    // The selected member of Option2 is its group's one tab stop; with none selected, Qt stops at
    // the first of the neighbouring members.
    void optionTabStops_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("afterText6");
        // Two Tab presses follow from the two names. The first shows which member of the group
        // takes the focus, the second that the next Tab leaves the group for Check4 and does not
        // walk on through its other members.
        QTest::newRow("none") << -1 << QStringList{"Option2_0", "Check4"};
        QTest::newRow("Waypoint Out") << 1 << QStringList{"Option2_1", "Check4"};
        QTest::newRow("UI Out") << 2 << QStringList{"Option2_2", "Check4"};
    }

    void optionTabStops()
    {
        QFETCH(int, selected);
        QFETCH(QStringList, afterText6);
        MainWindow &window = fresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A row with -1 leaves the group as the window starts it, with no member selected.
        if (selected >= 0)
            window.findChild<QRadioButton *>(u"Option2_%1"_s.arg(selected))->click();
        control<QWidget>(window, "Text6")->setFocus();
        QStringList reached;
        for (qsizetype i = 0; i < afterText6.size(); ++i) {
            // The key goes to whichever widget has the focus at that moment, so each press
            // continues from where the one before it ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(reached, afterText6);
    }

    void startUp()
    {
        const MainWindow &window = fresh();
        // This value comes from the settings file that writeSettings made, and so proves that the
        // file was read.
        QCOMPARE(control<QComboBox>(window, "CmbCommPort")->currentText(), u"COM7"_s);
        QCOMPARE(control<QLineEdit>(window, "Text5")->text(), u"----"_s);
        QVERIFY(!control<QLineEdit>(window, "Text5")->isEnabled());
        QVERIFY(!control<QLabel>(window, "Label21")->isEnabled());
        QVERIFY(control<QLineEdit>(window, "Text2")->isEnabled());
        // No output mode is preselected. The three checks are needed one by one, because an
        // exclusive group allows at most one checked button but says nothing about none.
        QVERIFY(!control<QRadioButton>(window, "Option2_0")->isChecked());
        QVERIFY(!control<QRadioButton>(window, "Option2_1")->isChecked());
        QVERIFY(!control<QRadioButton>(window, "Option2_2")->isChecked());
        QVERIFY(window.status().isEmpty());
    }

    // A settings file the program refuses is named in the display at start, in both languages;
    // the window starts as on a first start and leaves the file as it was.
    void startUpWithRefusedSettingsFile_data()
    {
        // The kind is passed to canMakeRefusedFile and makeRefusedFile; the reason is the English
        // wording expected between the path and the rest of the message. A FIFO and a directory
        // share one reason, while the large file has its own, which names the limit.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo"
                              << "is not a regular file";
        QTest::newRow("directory") << "directory"
                                   << "is not a regular file";
        QTest::newRow("too large") << "large"
                                   << "is larger than 1024 KiB";
    }
    void startUpWithRefusedSettingsFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (!canMakeRefusedFile(kind))
            QSKIP("no such file on this system");
        // Built by hand and not through fresh(), because the settings path has to hold the refused
        // file and not the one writeSettings would put there. The members are still used, so
        // cleanup() clears both away.
        m_dir = std::make_unique<QTemporaryDir>();
        const QString path = m_dir->filePath(u"DURUzuv.ini"_s);
        const QByteArray large = makeRefusedFile(kind, path);

        m_window = std::make_unique<MainWindow>(path);
        // The status joins its lines with CR LF: Chinese first, then English with the path in the
        // system's own notation.
        const QStringList lines = m_window->status().split(u"\r\n"_s);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], u"设置文件无法使用，程序以默认设置启动"_s);
        QCOMPARE(lines[1], QDir::toNativeSeparators(path) + u" "_s + reason +
                               u" ; the program started with its defaults"_s);
        // Without a readable par5 no port is preset, in contrast to the COM7 of startUp.
        QCOMPARE(control<QComboBox>(*m_window, "CmbCommPort")->currentText(), QString());

        // The window is destroyed before the file is looked at, so that anything it might write
        // while closing is caught too.
        m_window.reset();
        const QFileInfo after(path);
        // A FIFO is neither a directory nor a regular file, so both comparisons expect false for
        // it. The content is read back for the large file alone: a directory has none, and opening
        // a FIFO for reading would wait for a writer.
        QCOMPARE(after.isDir(), kind == "directory");
        QCOMPARE(after.isFile(), kind == "large");
        if (kind == "large") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), large);
        }
    }

    // A caption keeps the window's size where its text fits, and is otherwise drawn at the
    // largest half-point size below it at which the text fits (down to 6 points).
    void captionSizes()
    {
        const MainWindow &window = fresh();
        const qreal layout = window.font().pointSizeF();
        for (QLabel *label : window.findChildren<QLabel *>()) {
            // Skipped are unnamed labels, the status display Label19, whose text varies, and the
            // link label Label20, which takes its size from its text and so fits by definition.
            const QString name = label->objectName();
            if (name.isEmpty() || name == u"Label19" || name == u"Label20")
                continue;
            const QRect room = label->contentsRect();
            const auto fitsAt = [&](qreal size) {
                QFont font = label->font();
                font.setPointSizeF(size);
                const QFontMetrics metrics(font);
                // A caption on one line is limited by its width alone. One that wraps can trade
                // width for height, so it is laid out within its room and both measures are
                // compared.
                if (!label->wordWrap())
                    return metrics.horizontalAdvance(label->text()) <= room.width();
                const QRect needed = metrics.boundingRect(
                    room, Qt::TextWordWrap | label->alignment(), label->text());
                return needed.width() <= room.width() && needed.height() <= room.height();
            };
            // Example with a window font of 8 points: a caption drawn at 7 has to fit at 7 and
            // must not fit at 7.5, or it was shrunk too far. One at 8 only has to fit. One at 6,
            // the floor, may still be too wide, so its fit is not checked, but 6.5 has to be too
            // large as well.
            const qreal size = label->font().pointSizeF();
            QVERIFY2(size <= layout, qPrintable(name));
            if (size > 6.0)
                QVERIFY2(fitsAt(size), qPrintable(name));
            if (size < layout)
                QVERIFY2(!fitsAt(size + 0.5), qPrintable(name));
        }
    }

    // A text box shows its text whatever face the desktop gives: one whose glyph boxes stand far
    // beyond its line (Wine gives a mathematics face for the dialog font when its own Tahoma is
    // missing) would have it placed outside the box.
    void textBoxesShowTheirText_data()
    {
        QTest::addColumn<QString>("desktopFace");
        QTest::newRow("the desktop's own") << QString();
        QTest::newRow("a mathematics face") << u"DejaVu Math TeX Gyre"_s;
    }

    void textBoxesShowTheirText()
    {
        QFETCH(QString, desktopFace);
        const QFont desktop = QApplication::font();
        if (!desktopFace.isEmpty()) {
            // The skip comes before the application font is changed, so leaving here has nothing
            // to restore.
            if (!QFontDatabase::families().contains(desktopFace))
                QSKIP("the face is not installed");
            QApplication::setFont(QFont(desktopFace, int(desktop.pointSizeF())));
        }
        MainWindow &window = fresh();
        // The other face is needed just while the window is built. Restoring it at once keeps it
        // away from the later tests, whichever check below ends this one.
        QApplication::setFont(desktop);
        auto *callsign = control<QLineEdit>(window, "Text1");
        QVERIFY(callsign);
        // Three pixels are cut off on each side so that the frame does not count as text. Of the
        // 53 by 20 pixel box this leaves 47 by 14. The empty box is grabbed first, and each pixel
        // that differs once the text is set counts as ink.
        const QRect inside = callsign->rect().adjusted(3, 3, -3, -3);
        const QImage blank = callsign->grab().toImage().copy(inside);
        callsign->setText(u"NOCALL"_s);
        const QImage filled = callsign->grab().toImage().copy(inside);
        int inked = 0;
        for (int y = 0; y < filled.height(); ++y) {
            for (int x = 0; x < filled.width(); ++x)
                inked += filled.pixel(x, y) != blank.pixel(x, y);
        }
        // Six letters of a face of 8 points or so leave far more than this.
        QVERIFY2(inked >= 30, qPrintable(u"%1 pixels of text"_s.arg(inked)));
    }

    void lists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("at");
        QTest::addColumn<QStringList>("items"); // first, the one at `at`, last

        // The list runs from 1 to 14, so index 8 holds the 9.
        QTest::newRow("Ssid") << u"Combo5"_s << true << 14 << 8 << QStringList{"1", "9", "14"};
        QTest::newRow("PttDelay") << u"Combo2"_s << true << 7 << 3
                                  << QStringList{"60ms", "300ms", "1000ms"};
        QTest::newRow("DigiPath") << u"Combo1"_s << false << 4 << 2
                                  << QStringList{"Non", "WIDE1-1 WIDE2-1", "WIDE1-1 WIDE2-2"};
        // With two items, index 1 is also the last one, which is why the backslash is given twice.
        QTest::newRow("SymbolTable")
            << u"Combo7"_s << false << 2 << 1 << QStringList{"/", "\\", "\\"};
        // From -45 to 45 there are 91 whole numbers, which puts the 0 at index 45.
        QTest::newRow("LongitudeOffset")
            << u"Combo6"_s << true << 91 << 45 << QStringList{"-45", "0", "45"};
        QTest::newRow("LatitudeOffset")
            << u"Combo4"_s << true << 91 << 45 << QStringList{"-45", "0", "45"};
        QTest::newRow("TransMode")
            << u"Combo3"_s << true << 5 << 3 << QStringList{"Manual", "Smart", "Smart+Manual"};
    }

    void lists()
    {
        QFETCH(QString, name);
        QFETCH(bool, editable);
        QFETCH(int, count);
        QFETCH(int, at);
        QFETCH(QStringList, items);
        const MainWindow &window = fresh();
        const auto *box = window.findChild<QComboBox *>(name);
        QCOMPARE(box->isEditable(), editable);
        QCOMPARE(box->count(), count);
        QCOMPARE(box->itemText(0), items[0]);
        QCOMPARE(box->itemText(at), items[1]);
        QCOMPARE(box->itemText(count - 1), items[2]);
        // QComboBox makes its first item current when an empty list is filled, so a blank text
        // means that the choice was cleared again. A field that has not been set must not look as
        // if it held the first item.
        QVERIFY(box->currentText().isEmpty());
    }

    // The Virtual-GPS rule runs only when "Load Default" really unchecks the box; Text4, which
    // only the rule enables, shows whether it ran.
    void loadDefaults_data()
    {
        // The columns are the state of Check6 before the test, the number of clicks on Command0 in
        // total, and whether the last of these clicks should run the rule.
        QTest::addColumn<bool>("virtualGpsBefore");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("ruleRuns");
        QTest::newRow("fresh window") << false << 1 << false;
        QTest::newRow("virtual GPS checked") << true << 1 << true;
        QTest::newRow("twice in a row") << false << 2 << false;
    }

    void loadDefaults()
    {
        QFETCH(bool, virtualGpsBefore);
        QFETCH(int, clicks);
        QFETCH(bool, ruleRuns);
        MainWindow &window = fresh();
        auto *command0 = control<QPushButton>(window, "Command0");
        auto *text4 = control<QLineEdit>(window, "Text4");
        if (virtualGpsBefore)
            control<QCheckBox>(window, "Check6")->click();
        // Makes all clicks but the last one: none for a count of 1, one for a count of 2. That
        // first click leaves Check6 unchecked, so the last one changes nothing there and the rule
        // stays quiet.
        for (int i = 1; i < clicks; ++i)
            command0->click();
        // Disabled by hand directly before the click under test, so that finding it enabled
        // afterwards can only be the work of that click.
        text4->setEnabled(false);
        command0->click();
        QCOMPARE(text4->isEnabled(), ruleRuns);

        // What the form shows after loading, whichever way the test got there. Text5 and
        // CmbCommPort hold the same values as in startUp: the port is still the one from the
        // settings file.
        const struct
        {
            const char *name;
            QString text;
        } texts[] = {
            {"Text1", u"NOCALL"_s},
            {"Combo5", u"9"_s},
            {"Combo1", u"WIDE1-1 WIDE2-1"_s},
            {"Combo7", u"/"_s},
            {"Text4", u">"_s},
            {"Combo2", u"300ms"_s},
            {"Text6", u"NORVO"_s},
            {"Text7", u"144.640MHz"_s},
            {"Combo3", u"Manual"_s},
            {"Text10", u"0015"_s},
            {"Combo6", u"0"_s},
            {"Combo4", u"0"_s},
            {"Text2", u"!3035.00N/11417.00ErPHG1010"_s},
            {"Text3", u"144.6400"_s},
            {"Text5", u"----"_s},
            {"CmbCommPort", u"COM7"_s},
        };
        for (const auto &t : texts) {
            const auto *w = control<QWidget>(window, t.name);
            // The table mixes text boxes and combo boxes, so the kind decides how the text is
            // read. A name that is neither would be cast wrongly; a new entry has to be one of the
            // two.
            const QString shown = qobject_cast<const QLineEdit *>(w)
                                      ? static_cast<const QLineEdit *>(w)->text()
                                      : static_cast<const QComboBox *>(w)->currentText();
            QVERIFY2(shown == t.text, t.name);
        }
        const struct
        {
            const char *name;
            Qt::CheckState state;
        } checks[] = {{"Check1", Qt::Checked}, {"Check2", Qt::Unchecked}, {"Check4", Qt::Unchecked},
                      {"Check5", Qt::Checked}, {"Check6", Qt::Unchecked}, {"Check3", Qt::Checked}};
        for (const auto &c : checks)
            QVERIFY2(control<QCheckBox>(window, c.name)->checkState() == c.state, c.name);
        QVERIFY(control<QRadioButton>(window, "Option2_0")->isChecked());
        // Text2 starts out enabled, as startUp shows. It has to be disabled after loading even in
        // the rows where the rule does not run, so Load Default has to see to this itself.
        QVERIFY(!control<QLineEdit>(window, "Text2")->isEnabled());
        QVERIFY(!control<QLineEdit>(window, "Text5")->isEnabled());
        QVERIFY(control<QPushButton>(window, "Command1")->isEnabled());
        // This button is disabled when the window starts, and loading the defaults is one way to
        // enable it.
        QVERIFY(control<QPushButton>(window, "Command2")->isEnabled());
        // The status keeps CR LF between its lines, while the label that displays it has a plain
        // line feed.
        QCOMPARE(window.status(), u"默认读取成功！！！\r\nDefault Load Successed"_s);
        QCOMPARE(control<QLabel>(window, "Label19")->text(),
                 u"默认读取成功！！！\nDefault Load Successed"_s);
    }

    // how: "pick" from the list, "type" by hand (then Return), or "program" sets the text.
    void rules_data()
    {
        // delayBefore is chosen so that a wrong result shows. Where the rule should act, before
        // and after differ: picking "Smart" turns Text10 from enabled to disabled. Where it should
        // not, they agree: typing "Smart" leaves it enabled. In the rows that switch virtual GPS
        // on and off, the first switch enables Text10 in any case, so the final state comes from
        // the second.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("toggleVirtualGps");
        QTest::addColumn<bool>("delayBefore");
        QTest::addColumn<bool>("delayAfter");

        QTest::newRow("pick Smart") << u"Smart"_s << u"pick"_s << false << true << false;
        QTest::newRow("pick Smart+Manual")
            << u"Smart+Manual"_s << u"pick"_s << false << true << false;
        QTest::newRow("pick Auto") << u"Auto"_s << u"pick"_s << false << false << true;
        QTest::newRow("pick Manual+Auto")
            << u"Manual+Auto"_s << u"pick"_s << false << false << true;
        QTest::newRow("type Smart") << u"Smart"_s << u"type"_s << false << true << true;
        QTest::newRow("type Auto") << u"Auto"_s << u"type"_s << false << false << false;
        QTest::newRow("program Smart") << u"Smart"_s << u"program"_s << false << true << true;
        QTest::newRow("GPS off, Smart") << u"Smart"_s << u"program"_s << true << true << false;
        QTest::newRow("GPS off, Smart+Manual")
            << u"Smart+Manual"_s << u"program"_s << true << true << false;
        QTest::newRow("GPS off, Auto") << u"Auto"_s << u"program"_s << true << false << true;
        // The mode is compared with case: "smart" does not count as "Smart", so switching virtual
        // GPS off leaves the delay box enabled.
        QTest::newRow("GPS off, typed smart") << u"smart"_s << u"type"_s << true << false << true;
        QTest::newRow("GPS off, typed SMART+MANUAL")
            << u"SMART+MANUAL"_s << u"type"_s << true << false << true;
        QTest::newRow("GPS off, empty") << QString() << u"program"_s << true << false << true;
    }

    void rules()
    {
        QFETCH(QString, mode);
        QFETCH(QString, how);
        QFETCH(bool, toggleVirtualGps);
        QFETCH(bool, delayBefore);
        QFETCH(bool, delayAfter);
        MainWindow &window = fresh();
        // Picking from the list opens a popup and clicks into it, which needs a window that is on
        // the screen.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *combo3 = control<QComboBox>(window, "Combo3");
        auto *text10 = control<QLineEdit>(window, "Text10");
        combo3->setEditText(QString());
        // Set after the mode was cleared, so that nothing the clearing might trigger can change
        // the starting state.
        text10->setEnabled(delayBefore);

        if (how == u"pick") {
            pick(combo3, mode);
        } else if (how == u"type") {
            QTest::keyClicks(combo3->lineEdit(), mode);
            // Return ends the typing. An editable QComboBox by itself may report a pick at this
            // point when the text equals an item, and this must not run the rule.
            QTest::keyClick(combo3->lineEdit(), Qt::Key_Return);
        } else {
            combo3->setEditText(mode);
        }
        QCOMPARE(combo3->currentText(), mode);

        if (toggleVirtualGps) {
            auto *check6 = control<QCheckBox>(window, "Check6");
            // Checking the box opens Text2 and the delay box and locks the six controls of the
            // list. The second click turns all of this round, except that the delay box then
            // follows the mode in Combo3, which the last checks look at.
            check6->click();
            QVERIFY(control<QLineEdit>(window, "Text2")->isEnabled());
            QVERIFY(text10->isEnabled());
            for (const char *off : {"Text4", "Text7", "Combo3", "Check1", "Check5", "Combo7"})
                QVERIFY2(!control<QWidget>(window, off)->isEnabled(), off);
            check6->click();
            QVERIFY(!control<QLineEdit>(window, "Text2")->isEnabled());
            for (const char *on : {"Text4", "Text7", "Combo3", "Check1", "Check5", "Combo7"})
                QVERIFY2(control<QWidget>(window, on)->isEnabled(), on);
        }
        QCOMPARE(text10->isEnabled(), delayAfter);
        // Being locked and unlocked must not change the chosen mode.
        QCOMPARE(combo3->currentText(), mode);
    }

    // A switch the tracker's model lacks is greyed and disabled by the read; the virtual-GPS rule
    // hands back only a switch that it disabled itself.
    void virtualGpsRuleKeepsModelLock_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<bool>("enabledAfter");
        // Partially checked and already disabled is the mark of a switch the model lacks. In the
        // other two rows the switch was usable before, so it has to be usable again afterwards.
        QTest::newRow("locked by the model") << int(Qt::PartiallyChecked) << false << false;
        QTest::newRow("checked, disabled by the rule") << int(Qt::Checked) << true << true;
        QTest::newRow("unchecked, disabled by the rule") << int(Qt::Unchecked) << true << true;
    }

    void virtualGpsRuleKeepsModelLock()
    {
        QFETCH(int, state);
        QFETCH(bool, enabledBefore);
        QFETCH(bool, enabledAfter);
        MainWindow &window = fresh();
        auto *check5 = control<QCheckBox>(window, "Check5");
        check5->setCheckState(Qt::CheckState(state));
        check5->setEnabled(enabledBefore);

        auto *check6 = control<QCheckBox>(window, "Check6");
        check6->click();
        // With virtual GPS on, the switch is disabled in all three rows, so the state of enabling
        // alone no longer tells a locked switch from one the rule disabled. The check state still
        // does, and the last check makes sure that both clicks leave it as it was.
        QVERIFY(!check5->isEnabled());
        check6->click();
        QCOMPARE(check5->isEnabled(), enabledAfter);
        QCOMPARE(int(check5->checkState()), state);
    }

    // Typing into a drop-down combo is never a pick: no completion to an item, and leaving the
    // box with an item's text raises no pick (which would run the transmit-mode rule).
    void typedTextIsNoPick_data()
    {
        // Two kinds of text are typed. A prefix such as "Sm" shows whether the box completes it to
        // "Smart"; a whole item such as "Smart" shows whether leaving the box counts as a pick.
        // Both are tried with Tab, which moves the focus away, and with Return, which does not
        // have to.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveBy");
        for (const auto leave : {Qt::Key_Tab, Qt::Key_Return}) {
            const char *how = leave == Qt::Key_Tab ? "Tab" : "Return";
            QTest::addRow("offset prefix, %s", how) << u"Combo6"_s << u"-4"_s << int(leave);
            QTest::addRow("offset item, %s", how) << u"Combo4"_s << u"-45"_s << int(leave);
            QTest::addRow("ssid item, %s", how) << u"Combo5"_s << u"9"_s << int(leave);
            QTest::addRow("ptt prefix, %s", how) << u"Combo2"_s << u"30"_s << int(leave);
            QTest::addRow("trans mode prefix, %s", how) << u"Combo3"_s << u"Sm"_s << int(leave);
            QTest::addRow("trans mode item, %s", how) << u"Combo3"_s << u"Smart"_s << int(leave);
        }
    }

    void typedTextIsNoPick()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(int, leaveBy);
        MainWindow &window = fresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *box = window.findChild<QComboBox *>(name);
        auto *text10 = control<QLineEdit>(window, "Text10");
        // Connected after the window is built, so picks are counted from here on.
        QSignalSpy picks(box, &QComboBox::activated);

        box->lineEdit()->setFocus();
        QTest::keyClicks(box->lineEdit(), typed);
        // Compared before the box is left, to tell a completion while typing from a change on
        // leaving.
        QCOMPARE(box->currentText(), typed);
        QTest::keyClick(box->lineEdit(), Qt::Key(leaveBy));
        if (leaveBy == Qt::Key_Tab)
            QVERIFY(!box->lineEdit()->hasFocus());
        QCOMPARE(box->currentText(), typed);
        QCOMPARE(picks.size(), 0);
        // A pick of "Smart" would have disabled this box, as the rules test shows, so finding it
        // enabled confirms that the rule did not run.
        QVERIFY(text10->isEnabled());
    }

    void typingLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::newRow("Callsign") << u"Text1"_s << 6;
        QTest::newRow("SymbolCode") << u"Text4"_s << 1;
        QTest::newRow("CommentText") << u"Text7"_s << 14;
        QTest::newRow("StatusText") << u"Text6"_s << 14;
        QTest::newRow("DelayTime") << u"Text10"_s << 4;
        QTest::newRow("VirtualGpsPosition") << u"Text2"_s << 27;
        QTest::newRow("Frequency") << u"Text3"_s << 8;
        // The program itself shows "----" here, four characters in a box with a limit of three:
        // the limits bind the user's typing and not the texts set by the program.
        QTest::newRow("Ctcss") << u"Text5"_s << 3;
    }

    void typingLimits()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        MainWindow &window = fresh();
        auto *box = window.findChild<QLineEdit *>(name);
        // Some boxes, such as Text5, start disabled and would ignore the keys.
        box->setEnabled(true);

        // With a limit of 6 the program sets 9 characters, and all of them stay. Typing "ab" adds
        // nothing, Backspace leaves 8, and "z" is still refused because 8 is over the limit.
        // QLineEdit's own maxLength could not give this, as it would cut the text set by the
        // program.
        const QString long_ = QString(limit + 3, u'x');
        box->setText(long_);
        QCOMPARE(box->text(), long_);
        QTest::keyClicks(box, u"ab"_s);
        QCOMPARE(box->text(), long_);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), long_.chopped(1));
        QTest::keyClicks(box, u"z"_s);
        QCOMPARE(box->text(), long_.chopped(1));

        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // The first key replaces the selected text and the following ones fill the box up to its
        // limit: with a limit of 6, eight keys leave six characters.
        QTest::keyClicks(box, QString(limit + 2, u'q'));
        QCOMPARE(box->text(), QString(limit, u'q'));
    }

    // how: "insert" as a drop or an input method does, "paste" with Ctrl+V.
    void pasteInsertsWhatFits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectTo"); // the cursor when nothing is selected
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        for (const QString &how : {u"insert"_s, u"paste"_s}) {
            // Starts a row and fills its first column. Returning the row by reference lets the
            // caller append the remaining columns with the same operator.
            const auto row = [&how](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", name, qPrintable(how)) << how;
            };
            // Seven characters into an empty box with a limit of six: the first six go in and the
            // last is dropped. QLineEdit would otherwise take the whole text, as no maxLength may
            // be set.
            row("empty callsign") << u"Text1"_s << QString() << 0 << 0 << u"BG7XYZW"_s
                                  << u"BG7XYZ"_s;
            // Two characters leave room for four, so "XYZW" goes in between B and G and the V is
            // lost. What stood after the cursor is kept.
            row("into the middle") << u"Text1"_s << u"BG"_s << 1 << 1 << u"XYZWV"_s << u"BXYZWG"_s;
            // The selected "CALL" is replaced, which frees four places, so "BG7X" follows the
            // "NO".
            row("over a selection")
                << u"Text1"_s << u"NOCALL"_s << 2 << 6 << u"BG7XYZ"_s << u"NOBG7X"_s;
            row("full box") << u"Text1"_s << u"NOCALL"_s << 6 << 6 << u"X"_s << u"NOCALL"_s;
            // The 22 characters are already over the limit of 14. The room must count as none, and
            // the text may be neither extended nor cut.
            row("longer than the limit by the program")
                << u"Text7"_s << u"a long decoded comment"_s << 22 << 22 << u"xy"_s
                << u"a long decoded comment"_s;
            // One character is there and the limit is four, so three of the five pasted ones fit:
            // "0" and "015" make "0015".
            row("delay time") << u"Text10"_s << u"0"_s << 1 << 1 << u"01500"_s << u"0015"_s;
            row("fits whole") << u"Text3"_s << u"144."_s << 4 << 4 << u"6400"_s << u"144.6400"_s;
        }
    }

    void pasteInsertsWhatFits()
    {
        QFETCH(QString, how);
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(int, selectFrom);
        QFETCH(int, selectTo);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        MainWindow &window = fresh();
        auto *box = window.findChild<QLineEdit *>(name);
        box->setEnabled(true);
        box->setText(before);
        // A length of 0 selects nothing and just places the cursor, which is how the rows with two
        // equal positions work.
        box->setSelection(selectFrom, selectTo - selectFrom);

        if (how == u"paste") {
            // This goes through the system's clipboard and replaces what was on it.
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            box->insert(pasted);
        }
        QCOMPARE(box->text(), after);
    }

    void choiceOnly_data()
    {
        // Each row sets an item and then a text that is not one; the item has to stay. The near
        // misses differ by case, by a trailing blank, or are part of an item, as "WIDE2-1" is of
        // "WIDE1-1 WIDE2-1", so anything looser than an exact match would fail.
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("notItem");
        QTest::newRow("DigiPath, other item") << Field::DigiPath << u"WIDE1-1"_s << u"WIDE2-1"_s;
        QTest::newRow("DigiPath, other case") << Field::DigiPath << u"Non"_s << u"non"_s;
        QTest::newRow("DigiPath, empty") << Field::DigiPath << u"WIDE1-1 WIDE2-2"_s << QString();
        QTest::newRow("SymbolTable, backslash") << Field::SymbolTable << u"\\"_s << u"x"_s;
        QTest::newRow("SymbolTable, padded") << Field::SymbolTable << u"/"_s << u"/ "_s;
    }

    // The field access over a bare copy of the form.
    void choiceOnly()
    {
        QFETCH(Field, field);
        QFETCH(QString, item);
        QFETCH(QString, notItem);
        QWidget form;
        Ui::MainWindow ui;
        ui.setupUi(&form);
        // The form comes without list entries for these two boxes, and without MainWindow the test
        // has to fill them itself. In an empty list no text could ever be chosen.
        ui.Combo1->addItems(Fields::items(Field::DigiPath));
        ui.Combo7->addItems(Fields::items(Field::SymbolTable));
        WindowFields fields(form);
        fields.setText(field, item);
        QCOMPARE(fields.text(field), item);
        fields.setText(field, notItem);
        QCOMPARE(fields.text(field), item);

        // Every other list takes any text.
        fields.setText(Field::Ssid, u"15"_s);
        // The list ends at 14, so 15 shows that an editable list takes a text it does not contain.
        QCOMPARE(fields.text(Field::Ssid), u"15"_s);
    }

    void checkAndOptionStates()
    {
        QWidget form;
        Ui::MainWindow ui;
        ui.setupUi(&form);
        WindowFields fields(form);

        // The states are 0, 1 and 2 in the numbering of the field access. From 2 a click leads to
        // 1, and further clicks go back and forth between 0 and 1, so 2 can be set by the program
        // but not reached again by clicking.
        fields.setCheckState(Field::DigiEnable, 2);
        QCOMPARE(fields.checkState(Field::DigiEnable), 2);
        QList<int> clicked;
        for (int i = 0; i < 4; ++i) {
            ui.Check2->click();
            clicked.append(fields.checkState(Field::DigiEnable));
        }
        QCOMPARE(clicked, (QList<int>{1, 0, 1, 0}));
        fields.setCheckState(Field::DigiEnable, 1);
        QCOMPARE(fields.checkState(Field::DigiEnable), 1);

        fields.setOptionSelected(1, true);
        QCOMPARE(fields.isOptionSelected(1), true);
        fields.setOptionSelected(2, true);
        QCOMPARE(fields.isOptionSelected(1), false);
        // Qt ignores setChecked(false) on the checked button of an exclusive group, so simply
        // passing the call on would leave option 2 selected. The access has to be able to return
        // to no selection at all, the state the window starts with.
        fields.setOptionSelected(2, false);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!fields.isOptionSelected(i));

        fields.setText(Field::Version, u"NORVO V2.1"_s);
        QCOMPARE(ui.Label17->text(), u"NORVO V2.1"_s);
        fields.setEnabled(Field::SavePower, false);
        QVERIFY(!fields.isEnabled(Field::SavePower));
    }

    // Each row names the control that shows its field, of the kind the row says.
    void everyRowHasItsControl()
    {
        QWidget form;
        Ui::MainWindow ui;
        ui.setupUi(&form);
        WindowFields fields(form);
        for (const Fields::Row &row : Fields::table()) {
            const QString name = row.control.toString();
            // A row without a field stands for the output mode, which has no single control but
            // one radio button for each index, named after the row with the index attached, as in
            // Option2_0. Selecting each index in turn shows that the access reaches the right
            // button.
            if (!row.field) {
                for (int index = 0; index < OutputModeCount; ++index) {
                    const auto *button = form.findChild<QRadioButton *>(
                        QStringLiteral("%1_%2").arg(name).arg(index));
                    QVERIFY2(button, qPrintable(name));
                    fields.setOptionSelected(index, true);
                    QVERIFY2(button->isChecked(), qPrintable(name));
                }
                continue;
            }
            QWidget *control = fields.control(*row.field);
            QVERIFY2(control, qPrintable(name));
            QCOMPARE(control->objectName(), name);
            // Null for controls that are no combo box; the two list kinds check it before they use
            // it.
            const auto *box = qobject_cast<QComboBox *>(control);
            switch (row.kind) {
            case Fields::Kind::Label:
                QVERIFY2(qobject_cast<QLabel *>(control), qPrintable(name));
                break;
            case Fields::Kind::Text:
                QVERIFY2(qobject_cast<QLineEdit *>(control), qPrintable(name));
                break;
            case Fields::Kind::List:
            case Fields::Kind::ChoiceList:
                QVERIFY2(box, qPrintable(name));
                // The two kinds of list differ in this alone: a List accepts typed text, a
                // ChoiceList does not.
                QCOMPARE(box->isEditable(), row.kind == Fields::Kind::List);
                break;
            case Fields::Kind::Switch:
            case Fields::Kind::LockableSwitch:
                QVERIFY2(qobject_cast<QCheckBox *>(control), qPrintable(name));
                break;
            case Fields::Kind::OptionGroup:
                break;
            }
        }
    }

    void linkHighlight()
    {
        MainWindow &window = fresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *label = control<QLabel>(window, "Label20");
        const auto colour = [label] { return label->palette().color(QPalette::WindowText); };
        // A point in the window's coordinates, halfway across the control and two pixels below its
        // top edge. In a frame this lies above the controls inside: Frame10 starts at (8, 8),
        // which gives (108, 10), while its first controls begin 17 pixels down.
        const auto at = [&window](const char *name) {
            const auto *w = control<QWidget>(window, name);
            return w->mapTo(&window, QPoint(w->width() / 2, 2));
        };

        QTest::mouseMove(&window, at("Label20"));
        QCOMPARE(colour(), QColor(0, 0, 255));
        QVERIFY(label->font().underline());
        // Ten pixels to the left of the label is still inside Frame12. Neither leaving the label
        // for its frame nor moving on to another frame takes the highlight away.
        QTest::mouseMove(&window, QPoint(label->mapTo(&window, QPoint(0, 0)).x() - 10, 535));
        QTest::mouseMove(&window, at("Frame10"));
        QCOMPARE(colour(), QColor(0, 0, 255));
        QVERIFY(label->font().underline());
        // The frames begin at 8, so (3, 3) is on the background button, and reaching this is what
        // ends the highlight.
        QTest::mouseMove(&window, QPoint(3, 3));
        QCOMPARE(colour(), QColor(0, 0, 0));
        QVERIFY(!label->font().underline());
        QTest::mouseMove(&window, at("Label20"));
        QCOMPARE(colour(), QColor(0, 0, 255));
    }

    // On a dark desktop palette every caption stands out from its ground, enabled and disabled,
    // and so does the link label in each of its looks.
    void darkPalette()
    {
        const QPalette light = QApplication::palette();
        // A failed check leaves the function early, so the palette is restored by a guard;
        // otherwise the following tests would run in the dark one.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        // Qt derives the other roles from this grey; its shadow is black.
        QApplication::setPalette(QPalette(QColor(0x30, 0x30, 0x30)));
        MainWindow &window = fresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Takes the roles that the widget itself paints with, so a label with a colour of its own
        // is judged by that colour. The group chooses between the enabled and the disabled look
        // without having to disable the control.
        const auto readable = [](const QWidget *w, QPalette::ColorGroup group) {
            const QPalette p = w->palette();
            return contrast(p.color(group, w->foregroundRole()),
                            p.color(group, w->backgroundRole())) >= 3.0;
        };
        for (const QWidget *w : window.findChildren<QWidget *>()) {
            const QString name = w->objectName();
            // Captions are found on labels and buttons, check boxes and radio buttons included.
            // The background button is left out, as the others lie on top of it.
            if ((!qobject_cast<const QLabel *>(w) && !qobject_cast<const QAbstractButton *>(w)) ||
                name.isEmpty() || name == u"Command9")
                continue;
            QVERIFY2(readable(w, QPalette::Active), qPrintable(name));
            // The status display keeps the desktop's own colours and is never disabled.
            if (name != u"Label19")
                QVERIFY2(readable(w, QPalette::Disabled), qPrintable(name + u" disabled"_s));
        }

        auto *label = control<QLabel>(window, "Label20");
        // Starts from the background so that the next move really enters the label.
        QTest::mouseMove(&window, QPoint(3, 3));
        QTest::mouseMove(&window, label->mapTo(&window, QPoint(label->width() / 2, 2)));
        QVERIFY(label->font().underline());
        QVERIFY(readable(label, QPalette::Active));
        QTest::mouseMove(&window, QPoint(4, 4));
        QVERIFY(!label->font().underline());
        QVERIFY(readable(label, QPalette::Active));
    }

    // Every field's control, and each label that captions one, says in both languages what it
    // is; the captions shown only in Chinese give their English.
    void fieldsHaveHelpInBothLanguages()
    {
        MainWindow &window = fresh();
        // The help is given once the window has first been drawn, which it does not wait for.
        QVERIFY(control<QLineEdit>(window, "Text1")->toolTip().isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The help arrives through the event loop at some time after the first drawing, so the
        // check is repeated until it succeeds or times out.
        QTRY_VERIFY(!control<QLineEdit>(window, "Text1")->toolTip().isEmpty());
        // Two Chinese characters in a row count as Chinese. English needs three words in a row,
        // the last two in small letters, so that an abbreviation or a unit within the Chinese text
        // does not pass for a translation.
        const QRegularExpression chinese(u"[\\x{4e00}-\\x{9fff}]{2}"_s);
        const QRegularExpression english(u"[A-Za-z]{3,} [a-z]{2,} [a-z]{2,}"_s);
        QStringList controls;
        for (QWidget *w : window.findChildren<QWidget *>()) {
            const bool field = qobject_cast<QLineEdit *>(w) || qobject_cast<QCheckBox *>(w) ||
                               qobject_cast<QRadioButton *>(w) || qobject_cast<QComboBox *>(w);
            // The unnamed ones are the line edits inside the editable combo boxes, which
            // findChildren reports as well. The port chooser is no field of the tracker.
            if (field && !w->objectName().isEmpty() && w->objectName() != u"CmbCommPort")
                controls << w->objectName();
        }
        QCOMPARE(controls.size(), 24); // 21 fields with Ctcss, the output mode's three buttons
        // Added after the count, which is meant for the field controls alone.
        controls << u"Label15"_s << u"Label16"_s << u"Label4"_s << u"Label10"_s << u"Label13"_s;
        for (const QString &name : controls) {
            const QString tip = window.findChild<QWidget *>(name)->toolTip();
            QVERIFY2(chinese.match(tip).hasMatch(), qPrintable(name + u": "_s + tip));
            QVERIFY2(english.match(tip).hasMatch(), qPrintable(name + u": "_s + tip));
        }
        QVERIFY(control<QLabel>(window, "Label15")->toolTip().contains(u"longitude offset"_s));
        QVERIFY(control<QLabel>(window, "Label16")->toolTip().contains(u"latitude offset"_s));
        QVERIFY(control<QCheckBox>(window, "Check4")->toolTip().contains(u"map-offset"_s));
        QVERIFY(control<QComboBox>(window, "Combo5")->toolTip().contains(u"9 car"_s));
    }

    void positionTooltip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("says");
        // The position is in degrees and minutes: 3035.00N is 30 degrees and 35 minutes, 30 + 35 /
        // 60 = 30.58333, and 11417.00E is 114 + 17 / 60 = 114.28333. The tooltip has to give both
        // notations.
        QTest::newRow("factory") << u"!3035.00N/11417.00ErPHG1010"_s
                                 << QStringList{u"latitude 30°35.00' N, longitude 114°17.00' E"_s,
                                                u"(30.58333, 114.28333)"_s, u"code r"_s,
                                                u"power 1 W"_s, u"纬度 30°35.00' N"_s};
        QTest::newRow("short") << u"!3035.00N/11417"_s
                               << QStringList{u"Does not read as a position: too short"_s,
                                              u"无法识别为位置"_s};
        // The text has the full length and the right form, but 99 degrees is beyond the pole, so
        // it passes the length check and fails on the value.
        QTest::newRow("latitude") << u"!9935.00N/11417.00ErPHG1010"_s
                                  << QStringList{u"latitude is out of range"_s};
    }

    // The box's tooltip follows its text, whether typed or set by the program.
    void positionTooltip()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, says);
        MainWindow &window = fresh();
        auto *box = control<QLineEdit>(window, "Text2");
        QTest::keyClicks(box, text);
        for (const QString &part : says)
            QVERIFY2(box->toolTip().contains(part), qPrintable(box->toolTip()));
        QVERIFY(box->toolTip().contains(u"Virtual GPS position"_s));
        // The second way in: here the program sets the text, and the tooltip has to follow
        // although no key was pressed.
        window.LoadDefaults();
        QVERIFY(box->toolTip().contains(u"PHG: power 1 W, height 10 ft (3 m), gain 1 dB"_s));
    }

    // "Set position…" in the box's context menu: decimal degrees, a symbol and a PHG become the
    // text; a map's "lat, lon" pasted into one box fills both.
    void setPosition()
    {
        MainWindow &window = fresh();
        auto *box = control<QLineEdit>(window, "Text2");
        QAction *action = nullptr;
        for (QAction *a : box->actions()) {
            if (a->text() == u"Set position…")
                action = a;
        }
        QVERIFY(action);
        QCOMPARE(box->contextMenuPolicy(), Qt::CustomContextMenu);

        // A failing check inside the lambda only leaves the lambda. The flag, set after the last
        // check there, lets the test itself notice that the dialog did not open or did not behave.
        bool filled = false;
        // trigger() does not return while the modal dialog is open, so the steps for the dialog
        // are queued beforehand and run in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<PositionDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // It starts from nothing readable: no text, a car.
            QCOMPARE(dialog->text(), QString());
            QCOMPARE(dialog->symbolBox()->text(), u"/>"_s);
            auto *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            QVERIFY(!ok->isEnabled());
            dialog->latitudeBox()->setText(u"-33.868667, 151.205667"_s);
            QCOMPARE(dialog->longitudeBox()->text(), u"151.205667"_s);
            dialog->phgBox()->setText(u"5132"_s);
            // The minus sign becomes S, and the fraction becomes minutes: 0.868667 * 60 = 52.12
            // and 0.205667 * 60 = 12.34. Of the symbol "/>" the first character stands between the
            // two coordinates and the second after them.
            QCOMPARE(dialog->text(), u"!3352.12S/15112.34E>PHG5132"_s);
            // A PHG of two digits is incomplete and blocks OK; the full four digits release it
            // again, so the button follows each change.
            dialog->phgBox()->setText(u"51"_s);
            QVERIFY(!ok->isEnabled());
            dialog->phgBox()->setText(u"5132"_s);
            QVERIFY(ok->isEnabled());
            filled = true;
            ok->click();
        });
        action->trigger();
        QVERIFY(filled);
        QCOMPARE(box->text(), u"!3352.12S/15112.34E>PHG5132"_s);
        QVERIFY(box->toolTip().contains(u"latitude 33°52.12' S"_s));

        // A second time it starts from the box; cancelling changes nothing.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<PositionDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->text(), u"!3352.12S/15112.34E>PHG5132"_s);
            // A visible change is made before cancelling, so that a dialog that wrote its text
            // regardless would be found out.
            dialog->symbolBox()->setText(u"\\k"_s);
            dialog->reject();
        });
        action->trigger();
        QCOMPARE(box->text(), u"!3352.12S/15112.34E>PHG5132"_s);
    }

    // The box is greyed while Virtual GPS is off, and a right-click there reaches the window's
    // own menu: the tooltip says to turn it on, and then "Set position…" is where it says.
    void setPositionIsWhereTheTooltipSays()
    {
        MainWindow &window = fresh();
        window.LoadDefaults();
        auto *box = control<QLineEdit>(window, "Text2");
        QVERIFY(!box->isEnabled());
        // Wrapped for the screen: at a blank, or beside a Chinese character.
        const QString tip = box->toolTip();
        // Chinese text may be wrapped between any two characters, so the line feeds are simply
        // removed. The work is done on a copy, since remove() changes the string and the next
        // check needs the wrapped one.
        QVERIFY2(QString(tip).remove(u'\n').contains(u"打开虚拟GPS后，在框上右键"_s),
                 qPrintable(tip));
        // English text is wrapped at a blank, which the line feed replaced, so here it is turned
        // back into one.
        QVERIFY2(QString(tip)
                     .replace(u'\n', u' ')
                     .contains(u"Once Virtual GPS is on, right-click the box: \"Set position…\""_s),
                 qPrintable(tip));

        control<QCheckBox>(window, "Check6")->click();
        QVERIFY(box->isEnabled());
        QStringList offered;
        // Queued before the right-click for the same reason as with the dialog: the menu runs its
        // own event loop until it is closed. If no menu appears, the list stays empty and the last
        // check fails.
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    offered << action->text();
                menu->close();
            }
        });
        // Sent straight to the box with matching local and global positions, so the result does
        // not depend on where the real pointer is.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, box->rect().center(),
                                     box->mapToGlobal(box->rect().center()));
        QApplication::sendEvent(box, &rightClick);
        QVERIFY2(offered.contains(u"Set position…"_s), qPrintable(offered.join(u'|')));
    }

    void typedPositionIsNotSplit_data()
    {
        QTest::addColumn<QString>("longitudeBefore");
        QTest::addColumn<QString>("typed"); // into the latitude box, key by key

        QTest::newRow("a map's pair") << QString() << u"52.52, 13.405"_s;
        // "30 35" can be read as two numbers. Splitting it while it is being typed would overwrite
        // the longitude that the user entered before.
        QTest::newRow("two numbers, the longitude typed before") << u"13.4"_s << u"30 35"_s;
        QTest::newRow("a decimal comma") << QString() << u"52,52"_s;
    }

    // "lat, lon" is split only when it arrives whole (a paste); a keystroke types one character,
    // whatever the text then reads as.
    void typedPositionIsNotSplit()
    {
        QFETCH(QString, longitudeBefore);
        QFETCH(QString, typed);
        MainWindow &window = fresh();
        auto *box = control<QLineEdit>(window, "Text2");
        QAction *action = nullptr;
        for (QAction *a : box->actions()) {
            if (a->text() == u"Set position…")
                action = a;
        }
        QVERIFY(action);

        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<PositionDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Closes the dialog on every way out of the lambda. Without it a failed check would
            // leave the dialog open and trigger() would never return.
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            QLineEdit *latitude = dialog->latitudeBox();
            QLineEdit *longitude = dialog->longitudeBox();
            longitude->setText(longitudeBefore);
            QTest::keyClicks(latitude, typed);
            QCOMPARE(latitude->text(), typed);
            QCOMPARE(longitude->text(), longitudeBefore);

            QGuiApplication::clipboard()->setText(u"52.52, 13.405"_s);
            // With the whole text selected, the paste replaces it and arrives as a complete pair.
            // Now the split is wanted, and it also replaces a longitude typed before.
            latitude->selectAll();
            QTest::keyClick(latitude, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(latitude->text(), u"52.52"_s);
            QCOMPARE(longitude->text(), u"13.405"_s);
            checked = true;
        });
        action->trigger();
        QVERIFY(checked);
    }

    void linkAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        // An empty address means that no Link section is written, so the window falls back on its
        // built-in one.
        QTest::newRow("default") << QString() << u"https://norvo.example/"_s;
        QTest::newRow("http") << u"http://example.org/a?b=1"_s << u"http://example.org/a?b=1"_s;
        // QUrl puts the scheme and the host into small letters, so an address in capitals is
        // accepted and comes out normalized.
        QTest::newRow("https, capitals") << u"HTTPS://Example.org/"_s << u"https://example.org/"_s;
        // An empty result means that the click opens nothing. Only http and https with a host are
        // expected to get through.
        QTest::newRow("file") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("no host") << u"http:///x"_s << QString();
    }

    void linkAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        UrlCatcher catcher;
        // The refused schemes are registered too, so that one opened by mistake lands in the
        // catcher's list and fails the test instead of being handed to the desktop.
        for (const QString &scheme : {u"http"_s, u"https"_s, u"file"_s, u"javascript"_s})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        MainWindow &window =
            fresh(address.isEmpty() ? QString() : u"[Link]\r\nAddress="_s + address + u"\r\n"_s);
        QTest::mouseClick(control<QLabel>(window, "Label20"), Qt::LeftButton);
        // Removed before the comparison, which may leave the function early; the catcher is a
        // local object, and no handler may point to it after that.
        for (const QString &scheme : {u"http"_s, u"https"_s, u"file"_s, u"javascript"_s})
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(catcher.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    }
};

// Creates a full QApplication, which the widgets need.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
