#pragma once

#include <cstdint>
#include <string>

#include "Platform/Foundation/StrictJson.h"

struct HomeRatingModel {
    bool enable = false;
    friend bool operator==(const HomeRatingModel&, const HomeRatingModel&) = default;
};

struct GameRatingModel {
    bool enable = false;
    std::int64_t count = 0;  // the card counter at which the in-game popup shows
    friend bool operator==(const GameRatingModel&, const GameRatingModel&) = default;
};

// The remote "ratingPopUp" value. Every member is required.
struct RatingPopupModel {
    HomeRatingModel home;
    GameRatingModel game;

    friend bool operator==(const RatingPopupModel&, const RatingPopupModel&) = default;

    [[nodiscard]] static RatingPopupModel decode(const platform::JsonReader& reader);
    [[nodiscard]] std::string description() const;
};
