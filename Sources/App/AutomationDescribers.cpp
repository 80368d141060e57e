/*
 * Registers, under the cell's type name, a callback that writes the tile's selected look into its
 * automation node; a view of another class adds nothing.
 */
#include "App/AutomationDescribers.h"

#include "App/Views/CategoryCollectionViewCell.h"
#include "Platform/Automation/ViewNode.h"

void installAutomationDescribers()
{
    platform::ViewNode::setDescriber(
        "CategoryCollectionViewCell",
        {.addFields =
             [](const platform::View& view, nlohmann::json& node) {
                 if (const auto* tile = dynamic_cast<const CategoryCollectionViewCell*>(&view)) {
                     node["selected"] = tile->isShowingSelected();
                 }
             },
         .isTopCard = {}});
}
