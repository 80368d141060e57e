#include <memory>

#include "App/AppDelegate.h"
#include "App/Tour.h"
#include "Platform/Host/ApplicationHost.h"

int main(int argc, char** argv)
{
    return platform::runApplication(argc, argv, [] { return std::make_shared<AppDelegate>(); }, runTour);
}
