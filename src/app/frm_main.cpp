// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frm_main.h"

#include "app/best_time_delegate.h"
#include "app/board_accessibility.h"
#include "app/qt_platform.h"
#include "app/set_list.h"
#include "pictures/set_reader.h"
#include "pictures/tile_picture.h"
#include "platform/user_folders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace slydra::app {

namespace {

constexpr int kTwipsPerPixel = 15;
const QString kStartupPrefix = QStringLiteral("bird_");

// The window's own font, which the buttons, the list, the preview and the clock take, is a plain
// sans serif: Liberation Sans, made to Arial's metrics, as is the board's where Arial is missing
// (and Qt takes the desktop's own sans serif where even that is). Every family named here costs
// a font look-up at start-up, so the lists are short.
const QStringList kPlainSans{QStringLiteral("Liberation Sans")};
const QStringList kArial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};

QFont fontOf(const QStringList& families, double points, bool bold = false) {
    QFont font;
    font.setFamilies(families);
    // Sizes are points at 96 dots per inch, the resolution the window was laid out for.
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    font.setBold(bold);
    return font;
}

int px(int twips) {
    return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}

void placeTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

board::Color toBgr(const QColor& c) {
    return board::Color(c.red()) | (board::Color(c.green()) << 8) | (board::Color(c.blue()) << 16);
}

void setTextColor(QLabel* label, board::Color bgr) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, GridView::toQColor(bgr));
    label->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(align | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    // Reached with Tab, but a click leaves the focus where it was: on the board, whose arrow
    // keys would otherwise move the focus between the buttons after a click on one.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The format is named and never guessed: left to guess, Qt loads every picture plug-in installed
// to ask each whether it reads the file, which cost a twentieth of the start-up.
QIcon builtInIcon(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

// The page of the set start-up deals, the name its best time is kept under.
const QString kStartupPage = QStringLiteral("bird.html");

// Empty when the player has no home to be found: then no time is kept beyond the run.
QString bestTimesFolder() {
    const QString state = userStateHome();
    return state.isEmpty() ? QString() : state + QStringLiteral("/slydra");
}
// Start-up makes both grids' cells this many twips across and down.
constexpr int kCellTwips = 1000;

// Start-up passes over a step that fails, without a message, and goes on with the next.
template <typename Step>
void passOver(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

// A cell has the desktop's base and text colours until the game writes its own.
FormModels::FormModels()
    : Grid1(toBgr(QApplication::palette().color(QPalette::Base)),
            toBgr(QApplication::palette().color(QPalette::Text))),
      Grid2(toBgr(QApplication::palette().color(QPalette::Base)),
            toBgr(QApplication::palette().color(QPalette::Text))) {}

Frm_Main::Frm_Main(Platform& platform, const QString& programFolder, const QString& playerFolder,
                   QWidget* parent)
    : ModelsThenWidget(parent),
      m_platform(platform),
      // The highest ratio of any screen: the window may be shown on any of them.
      m_library(programFolder, playerFolder, qGuiApp->devicePixelRatio()),
      m_startupTiles(pictures::startReadingSet(m_library, kStartupPrefix)),
      m_clock(platform),
      m_board(Grid1, Grid2, ImageList1, m_clock, platform),
      m_choice(m_library, ImageList1, m_board, Grid1, Grid2, platform),
      m_bestTimes(bestTimesFolder()),
      // The set maker is found beside the game's program file, as the picture library is.
      m_drops(m_library.folder() + QStringLiteral("/slydra-makeset"),
              m_library.playerLibraryFolder()) {
    setUpWindow();
    createControls();
    loadBuiltInPictures();
    wireEvents();
    Form_Load();
    placeOnScreen();
    Grid1View->setFocus();
    Timer1->start();
}

void Frm_Main::setUpWindow() {
    installGameAccessibility();
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(builtInIcon(QStringLiteral(":/builtin/slydra.png")));
    setFixedSize(kClientSize);
    if (desktopSizesWindows()) {
        acceptSizesFromTheDesktop(this);
    } else {
        // A window manager offers no maximise for a window of fixed size; the flags say so too,
        // for those that look only at them.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    setFont(fontOf(kPlainSans, 8.25));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(grey);
    setAutoFillBackground(true);
    setAcceptDrops(true);
}

void Frm_Main::placeOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred, but never above or left of the screen: a window taller than the screen (ours
        // at twice the density on a screen 768 pixels high) would lose its top to it.
        const QRect area = screen->availableGeometry();
        const QPoint centred = area.center() - QPoint(width() / 2, height() / 2);
        move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
    }
}

void Frm_Main::createControls() {
    // Created in reading order, which also stacks the preview over the board and the list over
    // the label it overlaps.
    Label1 = makeLabel(this, "Label1", QStringLiteral("SLYDRA"), Qt::AlignHCenter);
    placeTwips(Label1, 1710, -30, 2775, 375);
    Label1->setFont(fontOf(kArial, 20.25, true));
    setTextColor(Label1, 0x00FFFF);

    const board::Color highlightedText =
        toBgr(QApplication::palette().color(QPalette::HighlightedText));
    Label3 = makeLabel(this, "Label3", QStringLiteral("Velmorant"), Qt::AlignRight);
    placeTwips(Label3, 4050, 180, 1755, 255);
    setTextColor(Label3, highlightedText);

    Grid1.Move(420, 390, 5475, 5085);
    Grid1.setFontSize(21.75);
    Grid1View = new GridView(Grid1, kArial, this);
    Grid1View->setObjectName(QStringLiteral("Grid1"));
    Grid1View->setBlankMarked(true);

    Grid2.Move(150, 1530, 735, 1365);
    Grid2.setFontSize(8.25);
    Grid2.setVisible(false);
    Grid2View = new GridView(Grid2, kPlainSans, this);
    Grid2View->setObjectName(QStringLiteral("Grid2"));

    Command3 = makeButton(this, "Command3", QStringLiteral("Testing"));
    placeTwips(Command3, 30, 3030, 375, 375);
    Command3->hide();

    Label4 = makeLabel(this, "Label4", QStringLiteral("Select Picture"), Qt::AlignRight);
    placeTwips(Label4, 2280, 5610, 1215, 255);
    setTextColor(Label4, highlightedText);

    Command5 = makeButton(this, "Command5", QStringLiteral("Show Pic"));
    placeTwips(Command5, 1470, 5760, 885, 405);
    Command4 = makeButton(this, "Command4", QStringLiteral("Change Pic"));
    placeTwips(Command4, 2370, 5760, 615, 405);
    Command4->hide();
    Command2 = makeButton(this, "Command2", QStringLiteral("Close"));
    placeTwips(Command2, 3570, 5760, 1185, 405);
    Command1 = makeButton(this, "Command1", QStringLiteral("New Game"));
    placeTwips(Command1, 4770, 5760, 1185, 405);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    placeTwips(Combo1, 2400, 5820, 1125, 315);
    takeWheelOnlyWithFocus(Combo1);
    fitDropDownToEntries(Combo1);

    Label2 = makeLabel(this, "Label2", m_clock.caption(), Qt::AlignLeft);
    placeTwips(Label2, 120, 5850, 1005, 285);
    Label2->setFont(fontOf(kPlainSans, 9.75, true));
    setTextColor(Label2, 0x0000FF);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    // Focus follows the tab indexes; Qt passes over the hidden ones and the labels.
    QWidget* order[] = {Grid1View, Command1, Command2,  Command3,
                        Command4,  Command5, Grid2View, Combo1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

void Frm_Main::loadBuiltInPictures() {
    // The fallback set: 24 pieces of the bird picture and the plain white picture of the blank.
    const bool sharper = m_library.devicePixelRatio() > 1.0;
    for (int k = 1; k <= 25; ++k) {
        const QString name = QStringLiteral(":/builtin/builtin_%1").arg(k, 2, 10, QLatin1Char('0'));
        ImageList1.ListImages.Add(k, pictures::TilePicture::decodedOnFirstUse(
                                         name + QStringLiteral(".png"),
                                         sharper ? name + QStringLiteral("@2x.png") : QString()));
    }
}

void Frm_Main::wireEvents() {
    Grid1View->clicked = [this] { m_board.Grid1_Click(); };
    Grid1View->arrowPressed = [this](board::SlideDirection d) { m_board.slideByKey(d); };
    m_clock.captionChanged = [this](const QString& caption) { Label2->setText(caption); };
    connect(Timer1, &QTimer::timeout, this, [this] { m_clock.Timer1_Timer(); });
    connect(Command1, &QPushButton::clicked, this, &Frm_Main::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Frm_Main::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Frm_Main::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Frm_Main::Command4_Click);
    connect(Combo1, &QComboBox::activated, this, &Frm_Main::Combo1_Click);
    wireBestTimes();
    // The preview follows the mouse buttons themselves: a button's pressed and released signals
    // also fire for the keyboard, which must show nothing.
    Command5->installEventFilter(this);
    m_drops.dropDone = [this](const DroppedPictures& dropped) { pictureDropDone(dropped); };
}

// The list shows each set's best time beside its name; the board says when one may be won.
void Frm_Main::wireBestTimes() {
    BestTimeDelegate::install(Combo1);
    connect(Combo1->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                BestTimeDelegate::showTimes(Combo1, m_bestTimes, first, last);
            });
    m_board.dealt = [this] {
        const QString& chosen = m_choice.pageName();
        m_bestTimes.dealt(chosen.isEmpty() ? kStartupPage : chosen);
    };
    m_board.won = [this](std::int64_t secs) {
        m_bestTimes.won(secs);
        BestTimeDelegate::showTimes(Combo1, m_bestTimes);
    };
}

bool Frm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Command5) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                Command5_MouseDown();
                break;
            case QEvent::MouseButtonRelease:
                Command5_MouseUp();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A drop is only ever taken as a copy: a file manager that was told the file moved would
// delete the player's picture.
void Frm_Main::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void Frm_Main::dragMoveEvent(QDragMoveEvent* event) {
    if (offersLocalFiles(event->mimeData()) && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void Frm_Main::dropEvent(QDropEvent* event) {
    if (!offersLocalFiles(event->mimeData()) || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The sets are made once the drop is over: the program the picture came from waits for the
    // end of the drop, and a message box would keep it waiting.
    QTimer::singleShot(0, this,
                       [this, urls = event->mimeData()->urls()] { picturesDropped(urls); });
}

void Frm_Main::picturesDropped(const QList<QUrl>& urls) {
    m_platform.setMousePointer(MousePointer::Hourglass);
    m_drops.add(urls);
}

void Frm_Main::pictureDropDone(const DroppedPictures& dropped) {
    if (!dropped.madeSets.isEmpty()) {
        relistPictureSets();
        const int made =
            Combo1->findText(pictures::PictureLibrary::pageFileName(dropped.madeSets.front()),
                             Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (made >= 0) {
            Combo1->setCurrentIndex(made);
            Combo1_Click();
        }
    }
    if (!m_drops.busy()) {
        m_platform.setMousePointer(MousePointer::Default);
    }
    const DropMessage message = dropMessage(dropped);
    if (!message.prompt.isEmpty()) {
        m_platform.showDetailedMessage(message.prompt, MessageIcon::Warning,
                                       QStringLiteral("Slydra"), message.details);
    }
}

// A set maker still at work is ended with the window: what it leaves in the library, its next
// run settles.
void Frm_Main::closeEvent(QCloseEvent* event) {
    if (m_drops.busy()) {
        m_drops.cancel();
        m_platform.setMousePointer(MousePointer::Default);
    }
    QWidget::closeEvent(event);
}

void Frm_Main::sizeGrid(board::Grid& grid) {
    grid.setRowHeightMin(kCellTwips);
    for (int c = 0; c < 5; ++c) {
        grid.setColWidth(c, kCellTwips);
    }
    grid.setWidth(5100);
    grid.setHeight(5100);
    for (int r = 0; r < 5; ++r) {
        grid.setRow(r);
        for (int c = 0; c < 5; ++c) {
            grid.setColAlignment(c, board::kAlignCenterCenter);
        }
    }
}

void Frm_Main::Form_Load() {
    passOver([&] { Combo1->addItems(m_library.ListPictureSets()); });
    passOver([&] {
        // Choosing the default entry here does not run the choice handler: that is the player's.
        Combo1->setCurrentIndex(Combo1->findText(QStringLiteral("bird.html"),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_chosenIndex = Combo1->currentIndex();
    });
    passOver([&] { Grid1.setFontSize(1); });
    passOver([&] {
        auto tiles = pictures::readTilesOf(std::exchange(m_startupTiles, {}));
        pictures::PictureLibrary::insertReadable(
            ImageList1, m_library.playableTiles(kStartupPrefix, std::move(tiles)));
    });
    passOver([&] { sizeGrid(Grid1); });
    passOver([&] { sizeGrid(Grid2); });
    passOver([&] { Grid2.Move(Grid1.Left(), Grid1.Top(), Grid1.Width(), Grid1.Height()); });
    passOver([&] { m_board.Shuffle(); });
}

void Frm_Main::relistPictureSets() {
    const QString chosen = m_chosenIndex >= 0 ? Combo1->itemText(m_chosenIndex) : QString();
    Combo1->clear();
    Combo1->addItems(m_library.ListPictureSets());
    m_chosenIndex =
        chosen.isEmpty() ? -1 : Combo1->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    Combo1->setCurrentIndex(m_chosenIndex);
}

void Frm_Main::Combo1_Click() {
    if (m_choice.Combo1_Click(Combo1->currentText())) {
        m_chosenIndex = Combo1->currentIndex();
    } else {
        Combo1->setCurrentIndex(m_chosenIndex);
    }
}

void Frm_Main::Command1_Click() {
    m_board.Shuffle();
}

void Frm_Main::Command2_Click() {
    close();
}

void Frm_Main::Command3_Click() {
    m_board.TestMode = !m_board.TestMode;
    Grid1.setFontSize(m_board.TestMode ? 22 : 1);
    m_board.Shuffle();
}

void Frm_Main::Command4_Click() {
    m_choice.Command4_Click();
}

void Frm_Main::Command5_MouseDown() {
    Grid2.setVisible(true);
}

void Frm_Main::Command5_MouseUp() {
    Grid2.setVisible(false);
}

}  // namespace slydra::app
