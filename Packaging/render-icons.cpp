// Renders the application's scalable icon as the PNG sizes of the desktop's icon theme:
//
//   zarvish-render-icons ICON.svg OUTPUT_FOLDER SIZE...
//
// writes OUTPUT_FOLDER/<SIZE>x<SIZE>/<name of ICON>.png for each size. Used by the build
// of the package; answers 1 with a line on standard error when the icon cannot be read
// or a picture cannot be written.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: zarvish-render-icons ICON.svg OUTPUT_FOLDER SIZE...\n";
        return 2;
    }
    // Drawing needs no screen.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);

    const QString source = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        std::cerr << "zarvish-render-icons: cannot read " << argv[1] << '\n';
        return 1;
    }
    const QString name = QFileInfo(source).completeBaseName() + ".png";
    for (int index = 3; index < argc; ++index) {
        const int size = std::atoi(argv[index]);
        if (size <= 0 || size > 4096) {
            std::cerr << "zarvish-render-icons: " << argv[index] << " is not a size\n";
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();

        const QString folder = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1").arg(size);
        const QString path = folder + "/" + name;
        if (!QDir().mkpath(folder) || !image.save(path, "PNG")) {
            std::cerr << "zarvish-render-icons: cannot write " << path.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
