// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/dropped_pictures.h"
#include "app/grid_view.h"
#include "board/board.h"
#include "board/grid.h"
#include "board/image_list.h"
#include "clock/best_times.h"
#include "clock/game_clock.h"
#include "pictures/picture_choice.h"
#include "pictures/picture_library.h"
#include "platform/platform.h"

#include <QComboBox>
#include <QFuture>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace slydra::app {

// The window's models: the two grids, which the views show, and the image list, whose pictures
// the cells refer to. The models are made in a base of their own listed before the widget's,
// so they stand from before the first widget until after ~QWidget has deleted the child
// widgets: no view ever outlives what it shows.
struct FormModels {
    FormModels();

    board::Grid Grid1;
    board::Grid Grid2;
    board::ImageList ImageList1;
};

// moc wants a QObject first among the bases of a class it reads: this step between puts the
// models before the widget.
class ModelsThenWidget : public FormModels, public QWidget {
protected:
    explicit ModelsThenWidget(QWidget* parent) : QWidget(parent) {}
};

// The game's one window. It owns the controls, the two grid models with their views, the image
// list, and the subsystems that work on them, and wires the controls' events to them.
class Frm_Main : public ModelsThenWidget {
    Q_OBJECT

public:
    // `programFolder` is where the program's picture library is looked for, `playerFolder` the
    // player's own library (which need not exist).
    Frm_Main(Platform& platform, const QString& programFolder, const QString& playerFolder,
             QWidget* parent = nullptr);

    // The client area the window was designed for, in pixels.
    static constexpr QSize kClientSize{398, 413};

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    GridView* Grid1View;
    GridView* Grid2View;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QComboBox* Combo1;
    QTimer* Timer1;

    clock::GameClock& gameClock() { return m_clock; }
    board::Board& gameBoard() { return m_board; }
    pictures::PictureChoice& pictureChoice() { return m_choice; }
    const pictures::PictureLibrary& library() const { return m_library; }
    PictureDrops& pictureDrops() { return m_drops; }

    void Form_Load();
    // Fills Combo1 again from both libraries, for a set added while the game runs; the entry of
    // the set on the board stays chosen.
    void relistPictureSets();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_MouseDown();
    void Command5_MouseUp();

    // Pictures dropped on the window: a set is made in the player's library from each one that
    // can become one, and the first made is chosen and dealt as if chosen from the list. Anything
    // else gets one message, and changes nothing. The sets are made in the background, with the
    // busy pointer shown; the window answers meanwhile.
    void picturesDropped(const QList<QUrl>& urls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpWindow();
    void placeOnScreen();
    void createControls();
    void loadBuiltInPictures();
    void wireEvents();
    void wireBestTimes();
    void pictureDropDone(const DroppedPictures& dropped);
    static void sizeGrid(board::Grid& grid);

    Platform& m_platform;
    pictures::PictureLibrary m_library;
    // The start-up set's tiles, read on other threads from the window's first moment while it
    // makes its controls; Form_Load takes them.
    QFuture<pictures::TileRead> m_startupTiles;
    clock::GameClock m_clock;
    board::Board m_board;
    pictures::PictureChoice m_choice;
    // The player's best times, in $XDG_STATE_HOME/slydra.
    clock::BestTimes m_bestTimes;
    PictureDrops m_drops;
    // The entry whose set is on the board, so a set that fails to load can give the choice back.
    int m_chosenIndex = -1;
};

}  // namespace slydra::app
