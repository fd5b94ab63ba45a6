// A program that splits its command line as the notebook program does and reports on standard
// output what it kept: an "arg <argument>" line for each argument left to the program, then
// "reversed" or "forward" as Qt took the option -reverse or not.
#include "platform/vcl/ui/Application.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    vcl::TProgramArguments arguments(argc, argv);
    vcl::TApplication app(arguments.QtArgc(), arguments.QtArgv());
    for (const QString& argument : arguments.Arguments())
        std::printf("arg %s\n", argument.toLocal8Bit().constData());
    std::printf("%s\n", QGuiApplication::layoutDirection() == Qt::RightToLeft ? "reversed" : "forward");
    return 0;
}
