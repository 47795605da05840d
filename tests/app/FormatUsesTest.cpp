// Every text of a string table that the program or the kernel formats, checked against the kinds
// of the arguments each call passes: each formatting call records its use when the program loads
// (this test links every object of the program's libraries, so every call is seen).
#include "common/ModuleStrings.h"
#include "platform/TextFormat.h"

#include <set>

#include <gtest/gtest.h>

namespace
{

TEST(FormatUses, EveryFormattedTableTextTakesTheArgumentsItsCallersPass)
{
    const std::vector<platform::SFormatUse> uses = platform::FormatUses();
    std::set<const platform::StringTable*> tables;
    for (const platform::SFormatUse& use : uses) {
        const platform::StringTable& table = use.table();
        tables.insert(&table);
        const QString text = table.Load(use.id);
        EXPECT_FALSE(text.isEmpty()) << "id " << use.id << " is formatted but has no text";
        QString error;
        const std::string expected = platform::FormatSignature(text, &error);
        EXPECT_TRUE(error.isEmpty()) << "id " << use.id << ": " << error.toStdString();
        EXPECT_EQ(expected, std::string(use.signature))
            << "id " << use.id << " \"" << text.toStdString() << "\" is formatted with arguments \""
            << use.signature << "\" ('i' integer, 'r' real, 's' text)";
    }
    // The program's own table and the kernel's both have formatted texts.
    EXPECT_GE(tables.size(), 2u);
    EXPECT_GE(uses.size(), 40u);
}

} // namespace
