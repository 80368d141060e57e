/*
 * Holds the one process-wide set of title attributes, created on first use; setting replaces both
 * fields, so an absent one is cleared, and no tab bar is told.
 */
#include "Platform/UI/Controls/TabBarItem.h"

namespace platform {

namespace {
TabBarItem::TitleAttributes& sharedAttributes()
{
    static TabBarItem::TitleAttributes attributes;
    return attributes;
}
}  // namespace

void TabBarItem::setAppearanceTitleAttributes(std::optional<Font> font, std::optional<Color> color)
{
    sharedAttributes() = {std::move(font), color};
}

const TabBarItem::TitleAttributes& TabBarItem::appearanceTitleAttributes()
{
    return sharedAttributes();
}

void TabBarItem::resetAppearance()
{
    sharedAttributes() = {};
}

}  // namespace platform
