// Without a dialog handler and without a GUI application (these tests run under a
// QCoreApplication) no dialog waits for a person: file prompts are cancelled.
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

namespace
{

TEST(Dialogs, WithoutAHandlerAndAGuiApplicationNothingWaits)
{
    QString path = QStringLiteral("kept");
    EXPECT_FALSE(platform::AskFileName({}, &path));
    EXPECT_EQ(path, QStringLiteral("kept"));
}

} // namespace
