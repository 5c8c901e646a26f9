// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for a file manager: a small window at the top left of the screen that starts a drag
// of the files named on its command line when a mouse button goes down on it, offering them to
// be copied or moved as a file manager does. When the drag ends it prints "dropped: copy",
// "dropped: move" or "dropped: nothing".
//   slydra_drag_source FILE...

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls)) {
        setWindowTitle(QStringLiteral("Drag source"));
        setGeometry(0, 0, 160, 120);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x20, 0x60, 0x20));
        setPalette(palette);
        setAutoFillBackground(true);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("dropped: %s\n", done == Qt::CopyAction   ? "copy"
                                     : done == Qt::MoveAction ? "move"
                                                              : "nothing");
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& file : QApplication::arguments().mid(1)) {
        urls.append(QUrl::fromLocalFile(file));
    }
    DragSource source(urls);
    source.show();
    return QApplication::exec();
}
