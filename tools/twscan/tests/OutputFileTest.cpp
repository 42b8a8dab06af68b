// The output appears whole or not at all: a writer dropped part way, one that is short of rows,
// and twscan stopped by a signal leave neither a file nor its temporary name behind, and an
// earlier good file at the target stays as it was; what a killed run left, the next output into
// the folder removes, and nothing else.
#include "ImageWriter.h"
#include "OutputFile.h"
#include "TwainSession.h"

#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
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

// A process number that no process has: a child that has ended and been reaped.
pid_t DeadProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST_F(OutputFileTest, WhatAKilledRunLeftIsRemovedByTheNextOutputAndNothingElse)
{
    // A run killed while writing leaves its temporary file.
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        OutputFile file(Path("scan.png"));
        std::fputs("part of a picture", file.stream());
        std::fflush(file.stream());
        raise(SIGKILL);
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(Names().size(), 1u);
    const std::string left = Names().front();

    const std::string dead = std::to_string(DeadProcess());
    const std::string living = std::to_string(getppid());
    const std::string victim = (m_root.path() / "victim").string();
    std::ofstream(victim) << "untouched";
    struct Entry {
        std::string name;
        enum Kind { file, link, folder, foreign } kind;
        bool removed;
    };
    const std::vector<Entry> entries = {
        {".~twscan-" + dead + "-scan.png", Entry::file, true},
        {".~twscan-" + dead + "-scan.png-3", Entry::file, true},      // a neighbour's name
        {".~twscan-" + dead + ".pict", Entry::file, true},            // a file transfer's
        {"._.~twscan-" + dead + ".pict", Entry::file, true},          // and its companion
        {".~twscan-" + dead + ".copy", Entry::file, true},            // a copy across volumes
        {".~twscan-" + living + "-scan.png", Entry::file, false},     // its writer lives
        {".~twscan-" + dead + "-link.png", Entry::link, false},       // a link, and its target
        {".~twscan-" + dead + "-folder", Entry::folder, false},
        {".~twscan-" + dead + "-theirs.png", Entry::foreign, false},  // another user's
        {".~twscan-" + dead + "scan.png", Entry::file, false},        // not twscan's names
        {".~twscan--scan.png", Entry::file, false},
        {".~twscan-12ab-scan.png", Entry::file, false},
        {"~twscan-" + dead + "-scan.png", Entry::file, false},
        {".~twscan-99999999999-scan.png", Entry::file, false},
        {"scan.png", Entry::file, false},
    };
    const bool root = geteuid() == 0;
    for (const Entry& e : entries) {
        const fs::path at = m_folder / e.name;
        if (e.kind == Entry::link)
            fs::create_symlink(victim, at);
        else if (e.kind == Entry::folder)
            fs::create_directory(at);
        else
            std::ofstream(at) << "left";
        if (e.kind == Entry::foreign && root) {
            ASSERT_EQ(chown(at.c_str(), 12345, 12345), 0);
        }
    }
    // A file of a dead number that a writer still holds (a process numbered elsewhere).
    const std::string held = ".~twscan-" + dead + "-held.png";
    std::ofstream(m_folder / held) << "being written";
    const int holder = open((m_folder / held).c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    const std::vector<uint8_t> row(4, 7);
    std::unique_ptr<ImageWriter> writer = ImageWriter::Create(OutputFormat::Pnm, Path("next.pnm"), Grey(4, 1));
    writer->PutRows(row.data(), 1, 4);
    writer->Finish();
    close(holder);

    const std::vector<std::string> names = Names();
    auto present = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    EXPECT_FALSE(present(left)) << left;
    EXPECT_TRUE(present("next.pnm"));
    EXPECT_TRUE(present(held));
    for (const Entry& e : entries) {
        if (e.kind == Entry::foreign && !root)
            continue;  // only root gives a file away
        EXPECT_EQ(present(e.name), !e.removed) << e.name;
    }
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "untouched");
}

}  // namespace
