#include <QGuiApplication>

#include "Platform/Foundation/Console.h"

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    platform::Console::print("Zarvish");
    return 0;
}
