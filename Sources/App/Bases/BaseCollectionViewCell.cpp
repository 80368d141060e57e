/*
 * Defines the cell's constructor and destructor out of line, both defaulted.
 */
#include "App/Bases/BaseCollectionViewCell.h"

BaseCollectionViewCell::BaseCollectionViewCell() = default;

BaseCollectionViewCell::~BaseCollectionViewCell() = default;
