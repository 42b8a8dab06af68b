// Attachments: which attachments see a message, the answer the host gets, attachments put in
// front of others, owned ones deleted with the host, and the stream form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LHandleStream.h"

namespace {

// Entries have the form "name:message" in the order the probes ran. All tests here share it, so it
// has to be emptied before each one.
std::vector<std::string> gLog;

// Records each ExecuteSelf; answers by setting the execute-host flag to `answer`.
class Probe : public LAttachment {
public:
    // The probe keeps the deaths pointer and counts its own deletion there, so the counter must
    // outlive the probe; nil means no counting.
    Probe(std::string name, MessageT message, Boolean executeHost, int* deaths = nullptr)
        : LAttachment(message, executeHost), m_name(std::move(name)), m_deaths(deaths)
    {
    }
    // The base class reads its fields from the stream; the name is fixed and no deaths are
    // counted.
    explicit Probe(LStream* stream) : LAttachment(stream), m_name("stream") {}
    ~Probe() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    int answerTrueEvery = 0;  // when set, the flag is set true before each run (like CShield)

protected:
    void ExecuteSelf(MessageT message, void*) override
    {
        // Logged before the flag changes, so a run is recorded whatever the answer.
        gLog.push_back(m_name + ":" + std::to_string(message));
        if (answerTrueEvery)
            SetExecuteHost(true);
    }

private:
    std::string m_name;
    int* m_deaths = nullptr;
};

class AttachmentTest : public ::testing::Test {
protected:
    // The test framework makes a new fixture for each test, so each starts with an empty log.
    AttachmentTest() { gLog.clear(); }
};

TEST_F(AttachmentTest, TheChainsAnswer)
{
    struct Attach {
        MessageT message;
        Boolean executeHost;
    };
    // Probes are named by their position from 0, so "1:810" in the ran column means the second
    // attachment ran for message 810. A probe missing there was not asked, either because its
    // message differs or because an earlier one said no.
    struct Case {
        const char* what;
        std::vector<Attach> attachments;
        MessageT message;
        bool answer;
        std::vector<std::string> ran;
    } cases[] = {
        {"no attachments", {}, 810, true, {}},
        {"all let the host run", {{810, true}, {msg_AnyMessage, true}}, 810, true, {"0:810", "1:810"}},
        {"other message numbers are not asked", {{811, false}, {814, false}}, 810, true, {}},
        {"any message sees every number", {{msg_AnyMessage, false}}, 10004, false, {"0:10004"}},
        {"the first no ends the round", {{810, true}, {810, false}, {810, true}}, 810, false,
         {"0:810", "1:810"}},
        {"a no for another message does not count", {{811, false}, {810, true}}, 810, true, {"1:810"}},
    };
    for (const Case& c : cases) {
        // The fixture empties the log once per test, but this loop runs several cases in one.
        gLog.clear();
        LAttachable host;
        for (size_t i = 0; i < c.attachments.size(); ++i)
            host.AddAttachment(new Probe(std::to_string(i), c.attachments[i].message,
                                         c.attachments[i].executeHost));
        EXPECT_EQ(bool(host.ExecuteAttachments(c.message, nullptr)), c.answer) << c.what;
        EXPECT_EQ(gLog, c.ran) << c.what;
    }
}

TEST_F(AttachmentTest, AddedInFrontOfTheFirst)
{
    LAttachable host;
    auto* existing = new Probe("existing", msg_AnyMessage, true);
    host.AddAttachment(existing);
    auto* front = new Probe("front", msg_AnyMessage, true);
    // The attachment list is 1-based, so [1] is the existing probe; the new one goes in front of
    // it.
    host.AddAttachment(front, (*host.GetAttachmentsList())[1], true);
    auto* last = new Probe("last", msg_AnyMessage, true);
    host.AddAttachment(last, nullptr, true);  // nil: at the end
    auto* unknown = new Probe("unknown-before", msg_AnyMessage, true);
    // Never attached to the host, so it cannot mark a place in the host's list.
    LAttachment stranger(1, true);
    host.AddAttachment(unknown, &stranger, true);  // not attached here: at the end
    host.ExecuteAttachments(3, nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"front:3", "existing:3", "last:3",
                                               "unknown-before:3"}));
}

TEST_F(AttachmentTest, OwnedAttachmentsGoWithTheHost)
{
    int deaths = 0;
    // The host will not own this one, so the test has to delete it.
    auto* notOwned = new Probe("free", 1, true, &deaths);
    {
        LAttachable host;
        host.AddAttachment(new Probe("owned", 1, true, &deaths), nullptr, true);
        host.AddAttachment(notOwned, nullptr, false);
        // The owner is nil even though the probe is attached: being in the list and being owned
        // are separate.
        EXPECT_EQ(notOwned->GetOwnerHost(), nullptr);
    }
    // The end of the scope deleted the host and the owned probe; the other is still alive.
    EXPECT_EQ(deaths, 1);
    delete notOwned;  // it left its host's list when the host went; nothing dangles
    EXPECT_EQ(deaths, 2);

    // An attachment deleted while attached to a host that does not own it leaves the list.
    LAttachable host;
    auto* shared = new Probe("shared", 1, true, &deaths);
    host.AddAttachment(shared, nullptr, false);
    // The host lives on here, so its list must drop the entry or the round below would call a
    // deleted object.
    delete shared;
    EXPECT_EQ(host.GetAttachmentsList()->GetCount(), 0u);
    // An empty list answers as no attachments do: the host may run.
    EXPECT_TRUE(host.ExecuteAttachments(1, nullptr));
}

TEST_F(AttachmentTest, RemovedAttachmentIsNoLongerOwned)
{
    int deaths = 0;
    auto* probe = new Probe("p", 1, true, &deaths);
    {
        LAttachable host;
        host.AddAttachment(probe);
        EXPECT_EQ(probe->GetOwnerHost(), &host);
        // Removal clears the ownership but does not delete, so the probe can be attached again.
        host.RemoveAttachment(probe);
        EXPECT_EQ(probe->GetOwnerHost(), nullptr);
        // Put back at the head, owned again (the shape of a guard that lifts an attachment).
        host.AddAttachment(new Probe("other", 1, true, &deaths));
        host.AddAttachment(probe, (*host.GetAttachmentsList())[1], true);
        host.ExecuteAttachments(1, nullptr);
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"p:1", "other:1"}));
    // Both probes are owned when the scope ends, and each is deleted once.
    EXPECT_EQ(deaths, 2);
}

TEST_F(AttachmentTest, ExecuteHostFlagPersistsUntilSet)
{
    LAttachable host;
    auto* probe = new Probe("p", 810, true);
    host.AddAttachment(probe);
    EXPECT_TRUE(host.ExecuteAttachments(810, nullptr));
    probe->SetExecuteHost(false);  // as an ExecuteSelf that swallows an event would
    EXPECT_FALSE(host.ExecuteAttachments(810, nullptr));
    // Asked a second time because the no must last: running the attachment does not set the flag
    // back to true.
    EXPECT_FALSE(host.ExecuteAttachments(810, nullptr));
    // From here ExecuteSelf sets the flag to true before the host's answer is taken, which undoes
    // the earlier false.
    probe->answerTrueEvery = 1;
    EXPECT_TRUE(host.ExecuteAttachments(810, nullptr));
}

TEST_F(AttachmentTest, AnAttachmentRemovedDuringTheRound)
{
    LAttachable host;
    // Made before the remover, which needs its pointer, but attached after it, so it is still
    // waiting for its turn when it is removed.
    auto* second = new Probe("second", 1, true);
    struct Remover : LAttachment {
        Remover(LAttachable* h, LAttachment* v) : LAttachment(1, true), host(h), victim(v) {}
        void ExecuteSelf(MessageT, void*) override
        {
            // Takes its victim out of the list first, so the host no longer owns it when it is
            // deleted.
            host->RemoveAttachment(victim);
            delete victim;
        }
        LAttachable* host;
        LAttachment* victim;
    };
    host.AddAttachment(new Remover(&host, second));
    host.AddAttachment(second);
    host.AddAttachment(new Probe("third", 1, true));
    EXPECT_TRUE(host.ExecuteAttachments(1, nullptr));
    // The remover does not log. The second probe never ran, and the third was not skipped when the
    // list closed up.
    EXPECT_EQ(gLog, (std::vector<std::string>{"third:1"}));
}

TEST_F(AttachmentTest, BuiltFromAStreamOntoTheDefaultAttachable)
{
    LHandleStream stream;
    // The message number comes first, then the execute-host flag, in the order the base class
    // reads them.
    stream << SInt32(814) << Boolean(false) << Boolean(true);
    // Writing leaves the mark at the end, so it goes back to the start before the probe reads.
    stream.SetMarker(0, streamFrom_Start);
    LAttachable host;
    // The stream constructor gets no host, so the default has to be set before the probe is made.
    LAttachable::SetDefaultAttachable(&host);
    auto* probe = new Probe(&stream);
    // Cleared again because the host is local, and the default would otherwise point to it after
    // the test.
    LAttachable::SetDefaultAttachable(nullptr);
    EXPECT_EQ(probe->GetMessage(), 814);
    EXPECT_FALSE(probe->GetExecuteHost());
    EXPECT_EQ(probe->GetOwnerHost(), &host);
    // The flag read from the stream is false, so the host gets a no for this message.
    EXPECT_FALSE(host.ExecuteAttachments(814, nullptr));
}

} // namespace
