#include "platform/qt/Fonts.h"

#include "platform/GdiObject.h"

namespace platform::qt {

QString fontFamilyFor(const std::string& face)
{
    if (face == "宋体" || face == "SimSun")
        return QStringLiteral("AR PL UMing CN");
    if (face == "System" || face.empty())
        return QStringLiteral("WenQuanYi Micro Hei");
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

} // namespace platform::qt
