#include "platform/qt/Fonts.h"

#include "platform/GdiObject.h"

#include <QFontMetrics>
#include <fontconfig/fontconfig.h>
#include <optional>

namespace platform::qt {

namespace {

bool looksSerif(const QString& family)
{
    static const char* const marks[] = {"Serif", "Ming", "Song", "Sung", "Mincho", "宋", "明"};
    for (const char* mark : marks)
        if (family.contains(QString::fromUtf8(mark), Qt::CaseInsensitive))
            return true;
    return false;
}

bool namesSimplifiedChinese(const QString& family)
{
    return family.endsWith(QLatin1String(" SC")) || family.endsWith(QLatin1String(" CN")) || family.contains(QLatin1String("GB"));
}

// Among the installed faces that cover Simplified Chinese, the one that best fits the
// generic family: of the right kind (Song/serif or sans) first, then one made for
// Simplified Chinese rather than for another region, then in fontconfig's order of
// preference (which a distribution's rules shape where it has them). Empty when no face
// covers the language.
QString chineseFace(const char* generic)
{
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    FcPatternAddString(wanted, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result;
    FcFontSet* fonts = FcFontSort(nullptr, wanted, FcFalse, nullptr, &result);
    bool serif = qstrcmp(generic, "serif") == 0;
    QString best;
    int bestScore = -1;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcLangSet* languages = nullptr;
        FcChar8* name = nullptr;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch ||
            FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangEqual ||
            FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch)
            continue;
        QString family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        // A monospaced face draws Latin letters as wide as the template never meant.
        if (spacing == FC_MONO || spacing == FC_DUAL || family.contains(QLatin1String("Mono")))
            continue;
        int score = (looksSerif(family) == serif ? 2 : 0) + (namesSimplifiedChinese(family) ? 1 : 0);
        if (score > bestScore) {
            best = family;
            bestScore = score;
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcPatternDestroy(wanted);
    return best;
}

QString standIn(const char* generic)
{
    QString face = chineseFace(generic);
    return face.isEmpty() ? QString::fromLatin1(generic) : face;
}

// A CJK face's ideograph cell: one em square, which its ideographs fill; its baseline
// is counted from the cell's top.
std::optional<TextLine> ideographCell(const QFont& font)
{
    QFontMetrics metrics(font);
    const QChar ideograph(0x4E2D); // 中
    if (!metrics.inFontUcs4(ideograph.unicode()))
        return std::nullopt;
    // The ink of an ideograph sits centred in its cell.
    QRect ink = metrics.tightBoundingRect(QString(ideograph));
    int cell = metrics.horizontalAdvance(ideograph);
    return TextLine{cell, cell / 2 - ink.center().y()};
}

} // namespace

QString fontFamilyFor(const std::string& face)
{
    // Chosen once: the installed faces do not change while the program runs.
    if (face == "宋体" || face == "SimSun") {
        static const QString song = standIn("serif");
        return song;
    }
    if (face == "System" || face.empty()) {
        static const QString system = standIn("sans-serif");
        return system;
    }
    return QString::fromStdString(face);
}

QFont dialogFont(const std::string& face, int points)
{
    QFont font(fontFamilyFor(face));
    font.setPixelSize((points * 96 + 36) / 72);
    return font;
}

QFont fontFor(HFONT handle)
{
    GdiObject* object = gdiObject(handle);
    if (!object)
        return dialogFont("System", 10);
    const LOGFONTA& d = object->font;
    QFont font(fontFamilyFor(d.lfFaceName));
    int pixels = d.lfHeight < 0 ? -d.lfHeight : d.lfHeight > 0 ? d.lfHeight : 13;
    font.setPixelSize(pixels);
    font.setUnderline(d.lfUnderline != 0);
    font.setItalic(d.lfItalic != 0);
    font.setStrikeOut(d.lfStrikeOut != 0);
    if (d.lfWeight >= FW_BOLD)
        font.setBold(true);
    return font;
}

TextLine textLineOf(const QFont& font)
{
    if (std::optional<TextLine> cell = ideographCell(font))
        return *cell;
    QFontMetrics metrics(font);
    return {metrics.height(), metrics.ascent()};
}

FontMetrics baseUnitsOf(const QFont& font)
{
    if (std::optional<TextLine> cell = ideographCell(font))
        return {(cell->height + 1) / 2, cell->height};
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

} // namespace platform::qt
