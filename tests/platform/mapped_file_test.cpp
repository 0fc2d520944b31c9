// MappedFile: a file's bytes exactly as on disk, nothing for an empty file, and a refusal for what is no regular
// file, whose bytes could not be read in place.
#include "platform/mapped_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace
{

namespace fs = std::filesystem;

class MappedFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("gloamreach_mapped_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder;
};

TEST_F(MappedFileTest, HoldsTheFilesBytesAndKeepsThemWhenMoved)
{
    // Zero bytes and a length that ends inside a page: the view must stop at the file's end, not at a zero byte.
    std::string bytes(5000, 'x');
    bytes[10] = '\0';
    bytes.back() = 'y';
    MappedFile file;
    ASSERT_TRUE(file.Open(Write("map.tmj", bytes)));
    EXPECT_EQ(file.Bytes(), bytes);
    const MappedFile moved(std::move(file));
    EXPECT_EQ(moved.Bytes(), bytes);
    EXPECT_TRUE(file.Bytes().empty()); // a moved-from file holds nothing, so it unmaps nothing
}

TEST_F(MappedFileTest, AnEmptyFileHoldsNothingAndWhatIsNoFileIsRefused)
{
    MappedFile empty;
    EXPECT_TRUE(empty.Open(Write("empty.tmj", "")));
    EXPECT_TRUE(empty.Bytes().empty());
    MappedFile missing;
    EXPECT_FALSE(missing.Open((folder / "absent.tmj").string()));
    EXPECT_TRUE(missing.Bytes().empty());
    MappedFile directory;
    EXPECT_FALSE(directory.Open(folder.string()));
}

} // namespace
