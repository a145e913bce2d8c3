// Renders the main window's pictures (the control island, its clouds in their three states,
// the digit pad), the about box's pictures and the program icon from their vector sources.
//
//   renderpics <source folder> <pics folder>
//   renderpics --icons <logo.svg> <icon theme folder> <icon name>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Every picture is drawn at three times its layout size, so that it stays crisp when the
// window scales itself up on large and HiDPI screens.
constexpr int Scale = 3;
constexpr int JpegQuality = 92;
constexpr int IconSize = 256;

const QColor Plum(0x2B, 0x21, 0x40);
const QColor RestingSpot(0x62, 0xAF, 0xDD);
const QColor GlowColour(0xFF, 0xF3, 0xB0);

struct RenderError
{
    QString message;
};

// QtSvg reports what it skips only as warnings; a skipped element would silently change a
// picture, so any such warning fails the render.
QString g_svgWarnings;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromSvg =
        context.category && QLatin1String(context.category).startsWith(QLatin1String("qt.svg"));
    if (fromSvg && type != QtDebugMsg && type != QtInfoMsg)
        g_svgWarnings += message + u'\n';
    else if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// A colour change applied to every #rrggbb of a source: how a cloud brightens, darkens or
// becomes its own resting spot.
using Recolour = QColor (*)(QColor);

QColor unchanged(QColor c)
{
    return c;
}

QColor brighter(QColor c)
{
    if (c == Plum) // outline and words keep their full contrast
        return c;
    return QColor::fromRgbF(c.redF() + (1 - c.redF()) * 0.3f, c.greenF() + (1 - c.greenF()) * 0.3f,
                            c.blueF() + (1 - c.blueF()) * 0.3f);
}

QColor darker(QColor c)
{
    if (c == Plum)
        return c;
    return QColor::fromRgbF(c.redF() * 0.92f, c.greenF() * 0.93f, c.blueF() * 0.96f);
}

QColor restingSpot(QColor)
{
    return RestingSpot;
}

QByteArray readSource(const QDir &sources, const QString &name)
{
    QFile file(sources.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw RenderError{file.fileName() + QStringLiteral(": cannot read: ") + file.errorString()};
    return file.readAll();
}

QByteArray recoloured(const QByteArray &svg, Recolour recolour)
{
    static const QRegularExpression hex(QStringLiteral("#[0-9A-Fa-f]{6}\\b"));
    QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype last = 0;
    for (auto it = hex.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += recolour(QColor(m.captured())).name(QColor::HexRgb).toUpper();
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toUtf8();
}

// Draws one source into the rectangle given in layout units.
void drawSvg(QPainter &painter, const QByteArray &svg, const QString &name,
             const QRectF &layoutRect)
{
    g_svgWarnings.clear();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        throw RenderError{name + QStringLiteral(": not a valid SVG file")};
    renderer.render(&painter, QRectF(layoutRect.topLeft() * Scale, layoutRect.size() * Scale));
    if (!g_svgWarnings.isEmpty())
        throw RenderError{name + QStringLiteral(": the SVG renderer skipped part of it:\n") +
                          g_svgWarnings};
}

QImage transparentImage(QSize layoutSize)
{
    QImage image(layoutSize * Scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage groundImage(QSize layoutSize, QColor ground)
{
    QImage image(layoutSize * Scale, QImage::Format_RGB32);
    image.fill(ground);
    return image;
}

QImage blackImage(QSize layoutSize)
{
    return groundImage(layoutSize, Qt::black); // the window's own background
}

// Three box blurs in a row approximate a Gaussian and reach exactly zero 3 * radius pixels
// away, so a glow never reaches the edge of a cloud picture.
void boxBlur(std::vector<float> &values, int width, int height, int radius)
{
    std::vector<float> line;
    auto pass = [&](int count, int length, auto at) {
        line.resize(length);
        for (int n = 0; n < count; ++n) {
            for (int i = 0; i < length; ++i)
                line[i] = at(n, i);
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? line[i] : 0.f;
            for (int i = 0; i < length; ++i) {
                at(n, i) = sum / float(2 * radius + 1);
                const int out = i - radius, in = i + radius + 1;
                sum += (in < length ? line[in] : 0.f) - (out >= 0 ? line[out] : 0.f);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int y, int x) -> float & { return values[size_t(y) * width + x]; });
        pass(width, height, [&](int x, int y) -> float & { return values[size_t(y) * width + x]; });
    }
}

QImage glowAround(const QImage &layer)
{
    const int w = layer.width(), h = layer.height();
    std::vector<float> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(layer.pixel(x, y)) / 255.f;
    boxBlur(alpha, w, h, 2 * Scale);
    QImage glow(layer.size(), QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = std::clamp(int(alpha[size_t(y) * w + x] * 1.7f * 255.f + 0.5f), 0, 255);
            glow.setPixel(x, y, qRgba(GlowColour.red(), GlowColour.green(), GlowColour.blue(), a));
        }
    return glow;
}

void save(const QImage &image, const QDir &out, const QString &name)
{
    const bool jpeg = name.endsWith(QLatin1String(".jpg"));
    QSaveFile file(out.filePath(name)); // never leaves a half-written picture behind
    if (!file.open(QIODevice::WriteOnly))
        throw RenderError{file.fileName() + QStringLiteral(": cannot write: ") +
                          file.errorString()};
    QImageWriter writer(&file, jpeg ? "jpg" : "png");
    if (jpeg)
        writer.setQuality(JpegQuality);
    if (!writer.write(jpeg ? image.convertToFormat(QImage::Format_RGB888) : image) ||
        !file.commit())
        throw RenderError{file.fileName() + QStringLiteral(": cannot write: ") +
                          writer.errorString()};
}

// A picture made of one source on the window's black.
QImage renderFlat(const QDir &sources, const QDir &out, const QString &source, QSize layoutSize,
                  const QString &target)
{
    QImage image = blackImage(layoutSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSvg(painter, readSource(sources, source), source, QRectF(QPointF(), layoutSize));
    painter.end();
    save(image, out, target);
    return image;
}

struct CloudState
{
    const char *file;
    double lift; // layout pixels up (negative: down)
    Recolour recolour;
    bool glow;
};

struct Cloud
{
    const char *face;
    QPoint at; // top-left on the island, layout pixels
    CloudState states[3];
};

const QSize IslandSize(550, 188);
const QSize CloudSize(128, 100);
constexpr double RestingSpotDrop =
    3; // the spot peeks out below a resting cloud, more when it lifts

const Cloud Clouds[] = {
    {"start.svg",
     {12, 78},
     {{"start.jpg", 0, unchanged, false},
      {"start2.jpg", 3, brighter, true},
      {"start3.jpg", -2, darker, false}}},
    {"library.svg",
     {146, 78},
     {{"library.jpg", 0, unchanged, false},
      {"library2.jpg", 3, brighter, true},
      {"lib3.jpg", -2, darker, false}}},
    {"edit.svg",
     {280, 78},
     {{"edit.jpg", 0, unchanged, false},
      {"edit2.jpg", 3, brighter, true},
      {"edit3.jpg", -2, darker, false}}},
    {"name.svg",
     {414, 78},
     {{"name.jpg", 0, unchanged, false},
      {"name2.jpg", 3, brighter, true},
      {"name3.jpg", -2, darker, false}}},
};

QImage renderIsland(const QDir &sources, const QByteArray &cloudBody, QColor ground = Qt::black)
{
    QImage island = groundImage(IslandSize, ground);
    QPainter painter(&island);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSvg(painter, readSource(sources, QStringLiteral("island.svg")),
            QStringLiteral("island.svg"), QRectF(QPointF(), IslandSize));
    const QByteArray spot = recoloured(cloudBody, restingSpot);
    for (const Cloud &cloud : Clouds)
        drawSvg(painter, spot, QStringLiteral("cloud.svg"),
                QRectF(cloud.at + QPointF(0, RestingSpotDrop), CloudSize));
    return island;
}

// One cloud in one state, on nothing.
QImage cloudLayer(const QByteArray &cloudBody, const QByteArray &face, const QString &faceName,
                  const CloudState &state)
{
    QImage layer = transparentImage(CloudSize);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF where(QPointF(0, -state.lift), CloudSize);
    drawSvg(painter, recoloured(cloudBody, state.recolour), QStringLiteral("cloud.svg"), where);
    drawSvg(painter, recoloured(face, state.recolour), faceName, where);
    return layer;
}

// Each cloud picture carries the island behind it, since a JPEG has no transparency and the
// picture must blend into the island seamlessly.
void renderCloud(const QDir &sources, const QDir &out, const QImage &island,
                 const QByteArray &cloudBody, const Cloud &cloud)
{
    const QString faceName = QString::fromLatin1(cloud.face);
    const QByteArray face = readSource(sources, faceName);
    const QImage background = island.copy(QRect(cloud.at * Scale, CloudSize * Scale));
    for (const CloudState &state : cloud.states) {
        const QImage layer = cloudLayer(cloudBody, face, faceName, state);
        QImage picture = background;
        QPainter painter(&picture);
        if (state.glow)
            painter.drawImage(0, 0, glowAround(layer));
        painter.drawImage(0, 0, layer);
        painter.end();
        save(picture, out, QString::fromLatin1(state.file));
    }
}

// The help page's own ground (the body colour of MATH.html): the help's pictures sit on it
// with their light rim, where the window's black would show as dark corners.
const QColor HelpPage(0xFF, 0xFD, 0xF6);
const QColor Cream(0xFF, 0xF8, 0xE7);
const QColor Grape(0x7D, 0x5B, 0xA6);
const QSize PadSize(420, 44);

// The digit pad as the learner sees it, each key with its digit, drawn as the window draws
// its resting keys: a cream face with a plum outline over a grape shadow.
void drawPadKeys(QPainter &painter)
{
    painter.save();
    painter.scale(Scale, Scale);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    for (int digit = 0; digit < 10; ++digit) {
        const QRectF key = QRectF(4 + 41 * digit, 4, 40, 36).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Grape);
        painter.drawRoundedRect(key.translated(0, 2), 8, 8);
        const QRectF face = key.adjusted(0, 0, 0, -2);
        painter.setPen(QPen(Plum, 2));
        painter.setBrush(Cream);
        painter.drawRoundedRect(face, 8, 8);
        painter.drawText(face, Qt::AlignCenter, QString::number(digit));
    }
    painter.restore();
}

// The help file shows the island as the learner sees it, clouds and all, and the digit pad
// with its digits, at their layout size: a browser scaling the large pictures down would make
// them ragged.
void renderHelpPictures(const QDir &sources, const QDir &out, const QByteArray &cloudBody)
{
    QImage scene = renderIsland(sources, cloudBody, HelpPage);
    {
        QPainter painter(&scene);
        for (const Cloud &cloud : Clouds) {
            const QString faceName = QString::fromLatin1(cloud.face);
            painter.drawImage(cloud.at * Scale, cloudLayer(cloudBody, readSource(sources, faceName),
                                                           faceName, cloud.states[0]));
        }
    }
    save(scene.scaled(IslandSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), out,
         QStringLiteral("help-island.jpg"));

    QImage pad = groundImage(PadSize, HelpPage);
    {
        QPainter painter(&pad);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSvg(painter, readSource(sources, QStringLiteral("pad.svg")), QStringLiteral("pad.svg"),
                QRectF(QPointF(), PadSize));
        drawPadKeys(painter);
    }
    save(pad.scaled(PadSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), out,
         QStringLiteral("help-pad.jpg"));
}

// The logo on a transparent ground, size pixels square.
QImage iconImage(const QByteArray &logo, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(logo);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    return icon.convertToFormat(QImage::Format_ARGB32);
}

void renderLogo(const QDir &sources, const QDir &out)
{
    const QByteArray logo = readSource(sources, QStringLiteral("logo.svg"));
    // The about box shows it on the box's own light ground.
    QImage about(QSize(96, 96) * Scale, QImage::Format_RGB32);
    about.fill(QColor(0xFF, 0xF8, 0xE7));
    {
        QPainter painter(&about);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSvg(painter, logo, QStringLiteral("logo.svg"), QRectF(0, 0, 96, 96));
    }
    save(about, out, QStringLiteral("about1.jpg"));

    save(iconImage(logo, IconSize), out, QStringLiteral("nivra.png"));
}

// The icon theme's sizes, each drawn from the vector source rather than scaled down, so
// that the small ones stay sharp: <folder>/<n>x<n>/apps/<name>.png.
constexpr int ThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

void renderThemeIcons(const QString &logoFile, const QDir &out, const QString &name)
{
    const QFileInfo source(logoFile);
    const QByteArray logo = readSource(source.dir(), source.fileName());
    for (const int size : ThemeSizes) {
        const QDir folder(out.filePath(QStringLiteral("%1x%1/apps").arg(size)));
        if (!QDir().mkpath(folder.path()))
            throw RenderError{folder.path() + QStringLiteral(": cannot create the folder")};
        save(iconImage(logo, size), folder, name + QStringLiteral(".png"));
    }
}

void renderAll(const QDir &sources, const QDir &out)
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        throw RenderError{QStringLiteral(
            "the font DejaVu Sans is not installed (Debian package fonts-dejavu-core)")};
    if (!out.exists() && !QDir().mkpath(out.path()))
        throw RenderError{out.path() + QStringLiteral(": cannot create the folder")};

    const QByteArray cloudBody = readSource(sources, QStringLiteral("cloud.svg"));
    const QImage island = renderIsland(sources, cloudBody);
    save(island, out, QStringLiteral("island.jpg"));
    for (const Cloud &cloud : Clouds)
        renderCloud(sources, out, island, cloudBody, cloud);

    renderFlat(sources, out, QStringLiteral("pad.svg"), PadSize, QStringLiteral("pad.jpg"));
    renderHelpPictures(sources, out, cloudBody);
    renderFlat(sources, out, QStringLiteral("about2.svg"), QSize(360, 24),
               QStringLiteral("about2.jpg"));
    renderFlat(sources, out, QStringLiteral("about3.svg"), QSize(360, 24),
               QStringLiteral("about3.jpg"));
    renderLogo(sources, out);
}

} // namespace

int main(int argc, char **argv)
{
    // A build machine has no display; fonts and painting work the same off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageHandler);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool icons = args.size() == 5 && args.at(1) == QLatin1String("--icons");
    if (args.size() != 3 && !icons) {
        std::fprintf(stderr,
                     "usage: renderpics <source folder> <pics folder>\n"
                     "       renderpics --icons <logo.svg> <icon theme folder> <icon name>\n");
        return 2;
    }
    try {
        if (icons)
            renderThemeIcons(args.at(2), QDir(args.at(3)), args.at(4));
        else
            renderAll(QDir(args.at(1)), QDir(args.at(2)));
    } catch (const RenderError &error) {
        std::fprintf(stderr, "renderpics: %s\n", qPrintable(error.message));
        return 1;
    }
    return 0;
}
