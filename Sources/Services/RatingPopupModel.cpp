/*
 * Maps the nested rating JSON to its model and prints the model as one line.
 */
#include "Services/RatingPopupModel.h"

RatingPopupModel RatingPopupModel::decode(const platform::JsonReader& reader)
{
    const auto game = reader["game"];
    // Values are matched by position, so the order must follow the fields of both nested structs.
    return {{reader["home"]["enable"].boolean()}, {game["enable"].boolean(), game["count"].integer()}};
}

std::string RatingPopupModel::description() const
{
    return std::string("RatingPopupModel(home: HomeRatingModel(enable: ") + (home.enable ? "true" : "false") +
           "), game: GameRatingModel(enable: " + (game.enable ? "true" : "false") +
           ", count: " + std::to_string(game.count) + "))";
}
