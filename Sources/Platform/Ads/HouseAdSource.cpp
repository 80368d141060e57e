/*
 * Answers ad requests from a catalogue file and the images in the same folder. load works out the
 * whole result at once through answer, and only its delivery waits for the main queue. answer
 * reads the catalogue on the first request and keeps it, then picks an entry by weight, and
 * creativeFor turns that entry into a creative with its image decoded.
 */
#include "Platform/Ads/HouseAdSource.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/RandomSeeds.h"

namespace platform {

HouseAdSource::HouseAdSource(std::optional<std::filesystem::path> folder)
    : folder_(folder ? *folder : Bundle::main().root() / "Ads"), random_(RandomSeeds::next())
{
    // Draws from random_ through `this`, so the default roll is tied to this very object.
    roll = [this] { return std::uniform_real_distribution<double>(0, 1)(random_); };
}

void HouseAdSource::load(const AdLoadRequest& request, Completion completion)
{
    // The capture runs answer during this call, so the file reads happen here; mutable lets the
    // result be moved into the completion.
    MainQueue::main().post(
        [completion = std::move(completion), result = answer(request)]() mutable { completion(std::move(result)); });
}

AdLoadResult HouseAdSource::answer(const AdLoadRequest& request)
{
    // An empty optional means not read yet; the value inside says whether reading worked. A
    // failure is kept too, so the file is not tried again and the console line appears once.
    if (!catalogue_) {
        catalogue_ = HouseAdCatalogue::read(folder_ / "catalogue.json");
        if (!*catalogue_) {
            Console::print("Ads: the house-ads catalogue cannot be used: " + catalogue_->error().description);
        }
    }
    if (!*catalogue_) {
        return AdError::make(AdErrorCode::InternalError,
                             "the house-ads catalogue cannot be used: " + catalogue_->error().description);
    }
    const auto candidates = catalogue_->value().creatives(request.adUnitId, request.format);
    // Without a roll function 0 is used, which picks the first candidate.
    const auto* entry = HouseAdCatalogue::pick(candidates, roll ? roll() : 0);
    if (!entry) {
        return AdError::make(AdErrorCode::NoFill, "no fill: the house catalogue has no " +
                                                      std::string(adFormatName(request.format)) + " ad for " +
                                                      request.adUnitId);
    }
    return creativeFor(request, *entry);
}

AdLoadResult HouseAdSource::creativeFor(const AdLoadRequest& request, const HouseAdCatalogue::Creative& entry) const
{
    std::filesystem::path file;
    std::error_code error;
    // An SVG wins over a PNG of the same name.
    for (const char* extension : {".svg", ".png"}) {
        const auto candidate = folder_ / (entry.image + extension);
        if (std::filesystem::is_regular_file(candidate, error)) {
            file = candidate;
            break;
        }
    }
    if (file.empty()) {
        return AdError::make(AdErrorCode::InternalError,
                             "the house ad " + entry.id + " names the image " + entry.image + ", which is missing");
    }
    // A successful call clears `error`, so nothing left over from the search above counts here.
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaximumImageBytes) {
        return AdError::make(AdErrorCode::InternalError, "the image of the house ad " + entry.id + " is larger than " +
                                                             std::to_string(kMaximumImageBytes) + " bytes");
    }
    const auto bytes = readFile(file, kMaximumImageBytes);
    // A failed read yields a default image, so the one check below serves it and undecodable data
    // alike.
    Image image = bytes ? Image::fromData(*bytes, entry.image) : Image();
    if (image.isEmpty()) {
        return AdError::make(AdErrorCode::InternalError, "the image of the house ad " + entry.id + " (" +
                                                             file.filename().string() + ") cannot be read");
    }
    AdCreative creative;
    creative.format = request.format;
    creative.origin = AdOrigin::House;
    creative.adUnitId = request.adUnitId;
    creative.creativeId = entry.id;
    creative.image = std::move(image);
    creative.headline = entry.headline;
    creative.callToAction = entry.callToAction;
    creative.clickThrough = entry.clickThrough;
    return creative;
}

}  // namespace platform
