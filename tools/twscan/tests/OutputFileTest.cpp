// The output appears whole or not at all: a writer dropped part way, one that is short of rows,
// and twscan stopped by a signal leave neither a file nor its temporary name behind, and an
// earlier good file at the target stays as it was.
#include "ImageWriter.h"
#include "OutputFile.h"
#include "TwainSession.h"

#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace twscan;
namespace fs = std::filesystem;

namespace {

class OutputFileTest : public ::testing::Test {
protected:
    OutputFileTest() : m_folder(m_root.path() / "out") { fs::create_directory(m_folder); }
    std::string Path(const char* name) const { return (m_folder / name).string(); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    testsupport::TempRoot m_root;
    fs::path m_folder;
};

ImageFormat Grey(uint32_t width, uint32_t height)
{
    ImageFormat f;
    f.width = width;
    f.height = height;
    f.xResolution = f.yResolution = 100;
    return f;
}

TEST_F(OutputFileTest, AnUnfinishedImageLeavesNothingAndKeepsTheOldFile)
{
    {
        std::ofstream(Path("kept.png")) << "an earlier scan";
    }
    const std::vector<uint8_t> row(16, 0x80);
    for (OutputFormat format : {OutputFormat::Png, OutputFormat::Tiff, OutputFormat::Pnm}) {
        SCOPED_TRACE(int(format));
        {
            std::unique_ptr<ImageWriter> dropped = ImageWriter::Create(format, Path("kept.png"), Grey(16, 4));
            dropped->PutRows(row.data(), 2, 0);
            EXPECT_EQ(Names().size(), 2u); // the old file and the one being written
        }
        std::unique_ptr<ImageWriter> shortOfRows = ImageWriter::Create(format, Path("kept.png"), Grey(16, 4));
        shortOfRows->PutRows(row.data(), 3, 0);
        EXPECT_THROW(shortOfRows->PutRows(row.data(), 2, 0), TwainError); // more than it has
        try {
            shortOfRows->Finish();
            ADD_FAILURE() << "finished with a row missing";
        } catch (const TwainError& error) {
            EXPECT_NE(std::string(error.what()).find("only 3 of 4 rows came"), std::string::npos)
                << error.what();
        }
        shortOfRows.reset();
        EXPECT_EQ(Names(), std::vector<std::string>{"kept.png"});
    }
    std::ifstream in(Path("kept.png"));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "an earlier scan");
}

// A link planted at the temporary name is neither followed nor replaced.
TEST_F(OutputFileTest, TheTemporaryNameIsNeverFollowedThroughALink)
{
    const std::string victim = (m_root.path() / "victim").string();
    {
        std::ofstream(victim) << "untouched";
    }
    fs::create_symlink(victim, TemporaryPathBeside(Path("scan.pnm")));
    const std::vector<uint8_t> row(4, 7);
    std::unique_ptr<ImageWriter> writer = ImageWriter::Create(OutputFormat::Pnm, Path("scan.pnm"), Grey(4, 1));
    writer->PutRows(row.data(), 1, 4);
    writer->Finish();
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(fs::file_size(Path("scan.pnm")), std::string("P5\n4 1\n255\n").size() + 4);
}

TEST_F(OutputFileTest, AnInterruptedRunRemovesItsTemporaryFile)
{
    for (int signal : {SIGINT, SIGTERM}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OutputFile file(Path("scan.png"));
            std::fputs("part of a picture", file.stream());
            std::fflush(file.stream());
            raise(signal);
            _exit(0); // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(Names().empty()) << Names().front();
    }
}

}  // namespace
