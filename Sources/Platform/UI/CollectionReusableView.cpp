#include "Platform/UI/CollectionReusableView.h"
