// The platform tests run with a QCoreApplication on the main thread (a Qt loop, no widgets):
// messages to receivers of the main thread are delivered by that loop, and message boxes without
// a handler take the non-interactive path.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
