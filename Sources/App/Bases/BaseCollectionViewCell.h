#pragma once

#include "Platform/Rx/DisposeBag.h"
#include "Platform/UI/Lists/CollectionViewCell.h"

// A collection cell whose listeners end with it: `disposeBag` is made with the cell and
// kept for the cell's whole life, reuse included (it is not renewed when the cell is
// dequeued again).
class BaseCollectionViewCell : public platform::CollectionViewCell {
public:
    BaseCollectionViewCell();
    ~BaseCollectionViewCell() override;

    [[nodiscard]] std::string typeName() const override { return "BaseCollectionViewCell"; }

    platform::DisposeBag disposeBag;
};
