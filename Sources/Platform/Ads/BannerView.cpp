#include "Platform/Ads/BannerView.h"

#include "Platform/Ads/MobileAds.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Gestures/TapGestureRecognizer.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

BannerView::BannerView() : imageView_(std::make_shared<ImageView>())
{
    setBounds({0, 0, kAdSizeBanner.width, kAdSizeBanner.height});
    setClipsToBounds(true);
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    imageView_->setAccessibilityIdentifier("bannerCreativeImage");
    addSubview(imageView_);
    Constraint::activate({
        imageView_->topAnchor().equalTo(topAnchor()),
        imageView_->bottomAnchor().equalTo(bottomAnchor()),
        imageView_->leadingAnchor().equalTo(leadingAnchor()),
        imageView_->trailingAnchor().equalTo(trailingAnchor()),
    });
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->onAction = [this](GestureRecognizer& recognizer) {
        // A tap before the first successful load finds no creative and reports nothing.
        if (recognizer.state() == GestureState::Recognized && creative_) MobileAds::shared().reportClick(*creative_);
    };
    addGestureRecognizer(tap);
}

ViewController* BannerView::rootViewController() const
{
    return rootViewController_.lock().get();
}

void BannerView::load(const AdRequest& request)
{
    const auto generation = ++generation_;
    // shared_from_this needs the banner to be owned by a shared_ptr already. The weak pointer lets
    // the banner go away while a load is pending; its result is then dropped.
    const std::weak_ptr<BannerView> weak = std::static_pointer_cast<BannerView>(shared_from_this());
    auto completion = [weak, generation](AdLoadResult result) {
        if (auto self = weak.lock()) self->received(generation, std::move(result));
    };
    if (!adUnitID_ || adUnitID_->empty()) {
        // Posted rather than called, so the delegate never hears the failure inside load().
        MainQueue::main().post(
            [completion] { completion(AdError::make(AdErrorCode::InvalidRequest, "the banner has no ad unit id")); });
        return;
    }
    MobileAds::shared().load(AdFormat::Banner, *adUnitID_, request, completion);
}

void BannerView::received(std::uint64_t generation, AdLoadResult result)
{
    if (generation != generation_) return;  // a later load took over
    if (auto* error = std::get_if<AdError>(&result)) {
        if (auto listener = delegate.lock()) listener->bannerViewDidFailToReceiveAd(*this, *error);
        return;
    }
    creative_ = std::get<AdCreative>(std::move(result));
    imageView_->setImage(creative_->image);
    impressionPending_ = true;
    reportImpressionIfShown();
    if (auto listener = delegate.lock()) listener->bannerViewDidReceiveAd(*this);
}

void BannerView::didMoveToWindow()
{
    reportImpressionIfShown();
}

void BannerView::reportImpressionIfShown()
{
    if (!impressionPending_ || !window()) return;
    impressionPending_ = false;
    MobileAds::shared().reportImpression(*creative_);
}

}  // namespace platform
