#include "Platform/UI/ContainerView.h"
