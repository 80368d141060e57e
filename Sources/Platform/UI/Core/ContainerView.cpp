#include "Platform/UI/Core/ContainerView.h"
