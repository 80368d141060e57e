#include "App/Views/CategoryCollectionViewCell.h"

#include "App/Views/RainbowGradient.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/UI/Core/Screen.h"
#include "Services/JsonManager.h"

using platform::Color;
using platform::Constraint;
using platform::scaled;

namespace {
const Color kContentColor = Color::white().withAlpha(0.5);
const Color kContainerColor = Color::hex(0x111111);
const Color kCountColor = Color::hex(0x919091);
constexpr double kContentRadius = 25;
constexpr double kSelectedContainerRadius = 21;
constexpr double kSelectedInset = 4;
constexpr double kUnselectedInset = 1;
constexpr double kLetterRadius = 12;
const Color kLetterColors[] = {Color::hex(0xEE30FA), Color::hex(0x6D2EF1), Color::hex(0x241EC9),
                               Color::hex(0xE0533D), Color::hex(0x1F9E89), Color::hex(0xD98E04)};

const Color& letterColor(const std::string& name)
{
    std::size_t hash = 0;
    for (const char character : name) hash = hash * 31 + static_cast<unsigned char>(character);
    return kLetterColors[hash % std::size(kLetterColors)];
}

void identify(platform::View& view, const char* identifier)
{
    view.setAccessibilityIdentifier(identifier);
}
}  // namespace

CategoryCollectionViewCell::CategoryCollectionViewCell() : userDefauts(UserDefaultService::shared())
{
    auto& content = contentView();
    content.setCornerRadius(kContentRadius);
    content.setBackgroundColor(kContentColor);

    identify(*gradientView, "gradientView");
    identify(*containerView, "containerView");
    identify(*thumbMainImage, "thumbMainImage");
    identify(*iconImage, "iconImage");
    identify(*iconHotContentImage, "iconHotContentImage");
    identify(*nameLabel, "nameLabel");
    identify(*numberCardsLabel, "numberCardsLabel");
    identify(*iIconImage, "iIconImage");
    identify(*letterIconView, "letterIconView");
    identify(*letterLabel, "letterLabel");

    gradientView->setCornerRadius(kContentRadius);
    gradientView->setClipsToBounds(true);
    containerView->setBackgroundColor(kContainerColor);
    iconImage->setContentMode(platform::ContentMode::ScaleAspectFit);
    iconHotContentImage->setContentMode(platform::ContentMode::ScaleAspectFit);
    nameLabel->setTextColor(Color::white());
    nameLabel->setFont(platform::Font::system(18, platform::FontWeight::Bold));
    nameLabel->setNumberOfLines(3);
    numberCardsLabel->setTextColor(kCountColor);
    numberCardsLabel->setFont(platform::Font::system(14, platform::FontWeight::Medium));
    iIconImage->setImageNamed("icon_pack_i");
    iIconImage->setHidden(true);
    letterIconView->setCornerRadius(kLetterRadius);
    letterIconView->setHidden(true);
    letterLabel->setTextColor(Color::white());
    letterLabel->setFont(platform::Font::system(26, platform::FontWeight::Bold));
    letterLabel->setTextAlignment(platform::TextAlignment::Center);
    letterIconView->addSubview(letterLabel);

    const auto contentPointer = content.shared_from_this();
    content.addSubview(gradientView);
    content.addSubview(containerView);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             thumbMainImage, letterIconView, iconImage, iconHotContentImage, nameLabel, numberCardsLabel, iIconImage}) {
        containerView->addSubview(view);
    }

    containerInsets_ = {
        containerView->topAnchor().equalTo(contentPointer->topAnchor()),
        containerView->leadingAnchor().equalTo(contentPointer->leadingAnchor()),
        containerView->trailingAnchor().equalTo(contentPointer->trailingAnchor()),
        containerView->bottomAnchor().equalTo(contentPointer->bottomAnchor()),
    };
    Constraint::activate(containerInsets_);
    const auto& box = containerView;
    Constraint::activate({
        gradientView->topAnchor().equalTo(contentPointer->topAnchor()),
        gradientView->leadingAnchor().equalTo(contentPointer->leadingAnchor()),
        gradientView->trailingAnchor().equalTo(contentPointer->trailingAnchor()),
        gradientView->bottomAnchor().equalTo(contentPointer->bottomAnchor()),

        thumbMainImage->leadingAnchor().equalTo(box->leadingAnchor(), scaled(16)),
        thumbMainImage->topAnchor().equalTo(box->topAnchor(), scaled(16)),
        thumbMainImage->widthAnchor().equalToConstant(scaled(50)),
        thumbMainImage->heightAnchor().equalToConstant(scaled(50)),

        letterIconView->leadingAnchor().equalTo(thumbMainImage->leadingAnchor()),
        letterIconView->trailingAnchor().equalTo(thumbMainImage->trailingAnchor()),
        letterIconView->topAnchor().equalTo(thumbMainImage->topAnchor()),
        letterIconView->bottomAnchor().equalTo(thumbMainImage->bottomAnchor()),
        letterLabel->leadingAnchor().equalTo(letterIconView->leadingAnchor()),
        letterLabel->trailingAnchor().equalTo(letterIconView->trailingAnchor()),
        letterLabel->centerYAnchor().equalTo(letterIconView->centerYAnchor()),

        iconImage->trailingAnchor().equalTo(box->trailingAnchor(), -scaled(16)),
        iconImage->topAnchor().equalTo(box->topAnchor(), scaled(20)),
        iconImage->widthAnchor().equalToConstant(scaled(24)),
        iconImage->heightAnchor().equalToConstant(scaled(24)),

        iconHotContentImage->leadingAnchor().equalTo(box->leadingAnchor(), scaled(16)),
        iconHotContentImage->bottomAnchor().equalTo(nameLabel->topAnchor(), -scaled(8)),
        iconHotContentImage->widthAnchor().equalToConstant(scaled(120)),
        iconHotContentImage->heightAnchor().equalToConstant(scaled(14)),

        nameLabel->leadingAnchor().equalTo(box->leadingAnchor(), scaled(16)),
        nameLabel->trailingAnchor().equalTo(box->trailingAnchor(), -scaled(16)),
        nameLabel->bottomAnchor().equalTo(numberCardsLabel->topAnchor(), -scaled(10)),

        numberCardsLabel->leadingAnchor().equalTo(box->leadingAnchor(), scaled(16)),
        numberCardsLabel->trailingAnchor().equalTo(iIconImage->leadingAnchor()),
        numberCardsLabel->bottomAnchor().equalTo(box->bottomAnchor(), -scaled(20)),
        numberCardsLabel->heightAnchor().equalToConstant(scaled(18)),

        iIconImage->trailingAnchor().equalTo(box->trailingAnchor(), -scaled(16)),
        iIconImage->bottomAnchor().equalTo(box->bottomAnchor(), -scaled(20)),
        iIconImage->widthAnchor().equalToConstant(scaled(18)),
        iIconImage->heightAnchor().equalToConstant(scaled(18)),
    });
    showUnselected();
}

void CategoryCollectionViewCell::configure(const CategoryModel& pack)
{
    category = pack;
    numberCard = 0;
    const bool drawsLetter = pack.thumb.empty();
    letterIconView->setHidden(!drawsLetter);
    if (drawsLetter) {
        thumbMainImage->setImage({});
        letterLabel->setText(platform::UnicodeText::firstCharacter(pack.name));
        letterIconView->setBackgroundColor(letterColor(pack.name));
    } else {
        thumbMainImage->setImageNamed(pack.thumb);
    }
    if (pack.iconHotContent.empty()) {
        iconHotContentImage->setImage({});
    } else {
        iconHotContentImage->setImageNamed(pack.iconHotContent);
    }
    for (const auto& file : pack.data) {
        if (const auto cards = JsonManager::shared().loadJson(file)) numberCard += static_cast<int>(cards->size());
    }
    nameLabel->setText(pack.name);
    numberCardsLabel->setText(std::to_string(numberCard) + " cards");
}

// Read from the labels, so it follows the last `configure`, for example "Animals, 22 cards".
std::string CategoryCollectionViewCell::defaultAccessibilityLabel() const
{
    return nameLabel->text() + ", " + numberCardsLabel->text();
}

void CategoryCollectionViewCell::showSelected()
{
    showingSelected_ = true;
    gradientView->setHidden(false);
    containerView->setCornerRadius(kSelectedContainerRadius);
    setContainerInset(scaled(kSelectedInset));
    iconImage->setImageNamed("icon_tool_check");
}

void CategoryCollectionViewCell::showUnselected()
{
    showingSelected_ = false;
    gradientView->setHidden(true);
    containerView->setCornerRadius(scaled(24));
    setContainerInset(scaled(kUnselectedInset));
    // An empty image removes the check mark set by `showSelected`.
    iconImage->setImage({});
}

// Trailing and bottom offsets count outwards, so they take the negated value. An inset of 4 gives
// 4, 4, -4 and -4, making the body 8 narrower and 8 lower than the tile.
void CategoryCollectionViewCell::setContainerInset(double inset)
{
    containerInsets_[0].setConstant(inset);
    containerInsets_[1].setConstant(inset);
    containerInsets_[2].setConstant(-inset);
    containerInsets_[3].setConstant(-inset);
}

void CategoryCollectionViewCell::layoutSubviews()
{
    BaseCollectionViewCell::layoutSubviews();
    // The old layers go first, or each layout pass would stack another gradient on top. The new
    // one runs from top centre to bottom centre.
    gradientView->removeAllGradientLayers();
    gradientView->insertGradientLayer(RainbowGradient::layer({0.5, 0}, {0.5, 1}));
}
