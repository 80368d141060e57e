// The bare Qt window the launch and memory benchmarks compare Zarvish with: a raster
// window of the same size that paints a fill and a line of text, reports its first
// frame on standard error as Zarvish does, and quits the given milliseconds later.
//
//   zarvish_bare_window MS

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <cstdlib>
#include <iostream>

namespace {

class BareWindow final : public QRasterWindow {
public:
    explicit BareWindow(int quitAfter) : quitAfter_(quitAfter) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), height()), QColor(0x10, 0x10, 0x14));
        QFont font("Inter");
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, "Zarvish");
        painter.end();
        if (!painted_) {
            painted_ = true;
            std::cerr << "zarvish_bare_window: first frame painted\n" << std::flush;
            QTimer::singleShot(quitAfter_, [] { QGuiApplication::quit(); });
        }
    }

private:
    int quitAfter_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    BareWindow window(argc > 1 ? std::atoi(argv[1]) : 0);
    window.resize(393, 852);
    window.show();
    return QGuiApplication::exec();
}
