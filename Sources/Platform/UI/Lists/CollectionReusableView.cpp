#include "Platform/UI/Lists/CollectionReusableView.h"
