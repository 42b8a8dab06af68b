// Objects from 'PPob' streams: a window compiled from a layout source comes back with its
// hierarchy, ids, frames, commanders, attachments and listener links, and draws; damaged streams
// fail with an exception and leave nothing behind; views go into a container.
#include "PPobTestSupport.h"

#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LDataStream.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/powerplant/URegistrar.h"

#include <fstream>

using namespace panetests;
using namespace ppobtests;

namespace {

// Ids of finished objects in the order they finished. Only the TColored classes write here, so
// buttons and commander panes do not appear in the expected lists. SetUp clears it because the
// static vector lives as long as the program.
std::vector<std::string>& FinishLog()
{
    static std::vector<std::string> log;
    return log;
}

// Turns a four-character id back into text, high byte first. For 'Red ' the shifts 24, 16, 8 and 0
// give 'R', 'e', 'd' and the space; the cast to char keeps just the low byte each time.
std::string IdText(PaneIDT id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += char(id >> shift);
    return s;
}

// A pane or view that reads a colour after its own data, paints its frame in it and notes when
// it is finished.
template <class Base, ClassIDT ID> class TColored : public Base {
public:
    static constexpr ClassIDT class_ID = ID;
    // Base reads its own part of the stream first, so the colour has to follow the pane or view
    // data: three 16-bit values, six bytes, as Color() writes them. A stream that stops inside
    // them makes the constructor throw when the Base part already exists.
    explicit TColored(LStream* s) : Base(s) { *s >> color.red >> color.green >> color.blue; }
    RGBColor color{};

protected:
    void DrawSelf() override
    {
        Rect r;
        // Base depends on the template argument, so inherited members are found only through
        // this->.
        this->CalcLocalFrameRect(r);
        RGBForeColor(&color);
        PaintRect(&r);
    }
    void FinishCreateSelf() override { FinishLog().push_back(IdText(this->GetPaneID())); }
};
using TColorPane = TColored<LPane, 'tCol'>;
using TColorView = TColored<LView, 'tVue'>;

class TBroadcasterPane : public LPane, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 'tBrd';
    explicit TBroadcasterPane(LStream* s) : LPane(s) {}
};

class TCommanderPane : public LPane, public LCommander {
public:
    static constexpr ClassIDT class_ID = 'tCmd';
    // The stream holds no commander for this pane. It goes below whichever commander is the
    // default while the object is being made, which is how the tests see where the reader points
    // that default.
    explicit TCommanderPane(LStream* s) : LPane(s), LCommander(LCommander::GetDefaultCommander()) {}
};

class TAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 'tAtt';
    explicit TAttachment(LStream* s) : LAttachment(s)
    {
        *s >> tag;
        // Counted last, after the reads that can throw. The destructor does not run for an object
        // whose constructor threw, so counting earlier would leave the number one too high.
        ++live;
    }
    ~TAttachment() override { --live; }
    SInt32 tag = 0;
    static int live;
};
int TAttachment::live = 0;

class TestListener : public LListener {
public:
    void ListenToMessage(MessageT, void*) override {}
};

// Fixture that fills the class table with the stock and test classes the streams name, and puts
// app at the top of the commander chain. The table and the top commander are static, so TearDown
// resets both; a test that needs another class id in a stream has to register it.
class Reanimator : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        RegisterClass_(LPane);
        RegisterClass_(LView);
        RegisterClass_(LWindow);
        RegisterClass_(TColorPane);
        RegisterClass_(TColorView);
        RegisterClass_(TBroadcasterPane);
        RegisterClass_(TCommanderPane);
        RegisterClass_(TAttachment);
        FinishLog().clear();
        LCommander::SetTopCommander(&app);
    }
    void TearDown() override
    {
        PaneTest::TearDown();
        LCommander::SetTopCommander(nullptr);
        URegistrar::DisposeClassTable();
    }
    // Defaults are back as they were and nothing made is left.
    void ExpectNothingLeft(const std::string& what)
    {
        EXPECT_EQ(GetWindowList(), nullptr) << what;
        EXPECT_EQ(TAttachment::live, 0) << what;
        // A window left half made would still be listed here, since app is the super commander
        // given to each window the tests build from a stream.
        EXPECT_EQ(app.GetSubCommanders().GetCount(), 0u) << what;
        EXPECT_EQ(LPane::GetDefaultView(), nullptr) << what;
        EXPECT_EQ(LCommander::GetDefaultCommander(), nullptr) << what;
        EXPECT_EQ(LAttachable::GetDefaultAttachable(), nullptr) << what;
    }
    LCommander app;
};

std::vector<PaneIDT> SubIDs(LView* view)
{
    std::vector<PaneIDT> ids;
    const auto& subs = view->GetSubPanes();
    // The array counts from 1, so the loop runs up to and including the count; an empty view gives
    // an empty vector.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(subs.GetCount()); ++i)
        ids.push_back(subs[i]->GetPaneID());
    return ids;
}

Rect PortFrame(LPane* pane)
{
    Rect r;
    pane->CalcPortFrameRect(r);
    return r;
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(Reanimator, ACompiledLayoutComesBackAsItsWindow)
{
    SInt16 file = OpenResourceFileAtPath(REANIMATOR_LAYOUTS, fsRdPerm);
    ASSERT_NE(file, -1);
    LWindow* window = LWindow::CreateWindow(400, &app);
    ASSERT_NE(window, nullptr);
    // Both defaults steer where new objects go while the stream is read, so they must be back at
    // null once the window is done.
    EXPECT_EQ(LPane::GetDefaultView(), nullptr);
    EXPECT_EQ(LCommander::GetDefaultCommander(), nullptr);

    // The window: its WIND, its record, shown because the WIND asks for it.
    EXPECT_EQ(window->GetPaneID(), 400);
    EXPECT_EQ(window->GetUserCon(), 5);
    EXPECT_EQ(window->GetSuperCommander(), &app);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->HasAttribute(windAttr_Regular | windAttr_CloseBox | windAttr_Targetable));
    EXPECT_EQ(LWindow::FindWindowByID(400), window);

    // The hierarchy in stream order, with ids, frames and states.
    EXPECT_EQ(SubIDs(window), (std::vector<PaneIDT>{'Red ', 'Box1', 'Btn2'}));
    // The cast checks two things at once: that the id is found and that the object was made as the
    // registered class and not as a plain view.
    auto* box = dynamic_cast<TColorView*>(window->FindPaneByID('Box1'));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(SubIDs(box), (std::vector<PaneIDT>{'Grn ', 'Btn1', 'Cmdr'}));
    auto* red = dynamic_cast<TColorPane*>(window->FindPaneByID('Red '));
    auto* green = dynamic_cast<TColorPane*>(window->FindPaneByID('Grn '));
    auto* btn1 = dynamic_cast<TBroadcasterPane*>(window->FindPaneByID('Btn1'));
    auto* btn2 = dynamic_cast<TBroadcasterPane*>(window->FindPaneByID('Btn2'));
    auto* commander = dynamic_cast<TCommanderPane*>(window->FindPaneByID('Cmdr'));
    ASSERT_TRUE(red && green && btn1 && btn2 && commander);
    EXPECT_EQ(red->GetUserCon(), 11);
    EXPECT_EQ(red->color.red, 0xFFFF);
    EXPECT_TRUE(SameRect(PortFrame(red), R(10, 10, 70, 110)));
    // R takes top, left, bottom, right, so the box starts at port h 150, v 20. For the green pane
    // inside it that gives h 150 + 30 - 20 = 160 and v 20 + 20 - 10 = 30.
    EXPECT_TRUE(SameRect(PortFrame(box), R(20, 150, 220, 450)));
    // Inside the view, scrolled by (20, 10): image (30, 20) is port (160, 30).
    EXPECT_TRUE(SameRect(PortFrame(green), R(30, 160, 70, 240)));
    SBooleanRect bindings;
    box->GetFrameBinding(bindings);
    EXPECT_TRUE(!bindings.left && !bindings.top && bindings.right && bindings.bottom);
    EXPECT_FALSE(commander->IsVisible());
    EXPECT_FALSE(btn2->IsEnabled());
    EXPECT_TRUE(btn1->IsEnabled());
    // A commander inside a plain view goes below the window.
    EXPECT_EQ(commander->GetSuperCommander(), window);

    // Attachments attach to the object whose sub-list holds them.
    ASSERT_NE(window->GetAttachmentsList(), nullptr);
    ASSERT_EQ(window->GetAttachmentsList()->GetCount(), 1u);
    // Lists count from 1, so [1] is the first attachment.
    auto* closeAttachment = dynamic_cast<TAttachment*>((*window->GetAttachmentsList())[1]);
    ASSERT_NE(closeAttachment, nullptr);
    EXPECT_EQ(closeAttachment->tag, 1);
    EXPECT_EQ(closeAttachment->GetMessage(), 4);
    ASSERT_NE(green->GetAttachmentsList(), nullptr);
    auto* clickAttachment = dynamic_cast<TAttachment*>((*green->GetAttachmentsList())[1]);
    ASSERT_NE(clickAttachment, nullptr);
    EXPECT_EQ(clickAttachment->tag, 2);
    EXPECT_FALSE(clickAttachment->GetExecuteHost());
    // An object without attachments has a null list, not an empty one, so callers must test the
    // pointer before using it.
    EXPECT_EQ(red->GetAttachmentsList(), nullptr);

    // Sub-panes finish before the view that holds them.
    EXPECT_EQ(FinishLog(), (std::vector<std::string>{"Red ", "Grn ", "Box1"}));

    // Listener links by id list.
    TestListener listener;
    // Btn1 sits inside Box1 and Btn2 directly in the window, so linking both shows that ids are
    // looked up through the whole hierarchy.
    UReanimator::LinkListenerToControls(&listener, window, 400);
    EXPECT_TRUE(btn1->HasListener(&listener));
    EXPECT_TRUE(btn2->HasListener(&listener));
    TestListener partial;
    // Entries that cannot be linked raise no exception and do not keep Btn1, in the same list,
    // from being linked. Stderr is captured to keep the test output quiet.
    testing::internal::CaptureStderr();
    UReanimator::LinkListenerToBroadcasters(&partial, window, 401);  // a plain pane, a missing id
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(btn1->HasListener(&partial));
    EXPECT_FALSE(btn2->HasListener(&partial));
    EXPECT_EQ(CodeOf([&] { UReanimator::LinkListenerToControls(&listener, window, 499); }), resNotFound);
    TestListener none;
    // An id list that cannot be read to its end throws, and Btn1 must not have gained the
    // listener.
    EXPECT_EQ(CodeOf([&] { UReanimator::LinkListenerToControls(&none, window, 402); }), readErr);
    EXPECT_FALSE(btn1->HasListener(&none));

    // Drawn as laid out.
    window->UpdatePort();
    // PortPixel takes h before v. (165, 35) is 5 right and 5 below the green pane's corner at
    // (160, 30), (300, 150) is in the box but outside the green pane, and (5, 150) is in no pane,
    // so it shows the window's white. Green over the box colour also shows that a sub-pane is
    // drawn after its view.
    EXPECT_EQ(PortPixel(window, 20, 20), (RGB{255, 0, 0}));
    EXPECT_EQ(PortPixel(window, 165, 35), (RGB{0, 192, 0}));
    EXPECT_EQ(PortPixel(window, 300, 150), (RGB{192, 192, 255}));
    EXPECT_EQ(PortPixel(window, 5, 150), (RGB{255, 255, 255}));
    const std::string path = BuildPath("pp_reanimated_window.png");
    ASSERT_EQ(uitest::WriteScreenPNG(path), noErr);
    std::ifstream png(path, std::ios::binary);
    // A PNG file starts with one non-text byte and then the letters PNG, hence the sig + 1 below.
    char sig[8]{};
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    // Deleting the window has to take the nested panes and the attachments of both the window and
    // the green pane with it.
    delete window;
    EXPECT_EQ(TAttachment::live, 0);
    EXPECT_EQ(app.GetSubCommanders().GetCount(), 0u);

    // A layout whose first object is not a window makes none and leaves nothing.
    EXPECT_EQ(CodeOf([&] { LWindow::CreateWindow(420, &app); }), err_NilPointer);
    // Here the layout itself is absent, which gives a different error from a layout that was read
    // but held no window.
    EXPECT_EQ(CodeOf([&] { LWindow::CreateWindow(421, &app); }), resNotFound);
    ExpectNothingLeft("not a window");
    CloseResFile(file);
}

TEST_F(Reanimator, AViewGoesIntoItsContainerBelowItsCommander)
{
    SInt16 file = OpenResourceFileAtPath(REANIMATOR_LAYOUTS, fsRdPerm);
    ASSERT_NE(file, -1);
    auto* window = new LWindow(&app, R(100, 100, 300, 400), nullptr, kDocAttrs);
    // The window is passed twice, as the container and as the super commander; the checks below
    // look at each role separately.
    LView* section = UReanimator::CreateView(410, window, window);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetSuperView(), window);
    EXPECT_EQ(section->GetPaneID(), PaneIDT('Sect'));
    // The frame is 80 - 30 = 50 high and 200 wide, the same numbers the image size is expected to
    // have.
    EXPECT_TRUE(SameRect(PortFrame(section), R(30, 0, 80, 200)));
    SDimension32 image;
    section->GetImageSize(image);
    EXPECT_EQ(image.width, 200);  // an empty view record takes the frame
    EXPECT_EQ(image.height, 50);
    auto* commander = dynamic_cast<TCommanderPane*>(section->FindPaneByID('SCmd'));
    ASSERT_NE(commander, nullptr);
    EXPECT_EQ(commander->GetSuperCommander(), window);
    EXPECT_EQ(FinishLog(), (std::vector<std::string>{"Sect"}));
    EXPECT_EQ(LPane::GetDefaultView(), nullptr);
    EXPECT_EQ(LCommander::GetDefaultCommander(), nullptr);

    // Not a view.
    EXPECT_EQ(CodeOf([&] { UReanimator::CreateView(420, window, window); }), err_NilPointer);
    // The object from the failed call must not stay behind in the container.
    EXPECT_EQ(SubIDs(window), (std::vector<PaneIDT>{'Sect'}));
    delete window;
    CloseResFile(file);
}

// Stream pieces.
Bytes Tag(UInt32 tag)
{
    return Bytes().u32(tag);
}
Bytes Objd(UInt32 classID, const Bytes& data)
{
    // The length counts the four bytes of the class id and the data, but not the tag or the length
    // field itself. Six bytes of data therefore give a length of 10.
    return Bytes().u32('objd').u32(UInt32(4 + data.size())).u32(classID).add(data);
}
Bytes Color()
{
    return Bytes().u16(0xFFFF).u16(0).u16(0);
}
// A window with a commander pane, a coloured pane with an owned attachment and a view, then
// the damage inside the window's sub-list.
Bytes DamagedWindow(const Bytes& damage, bool closeList = true)
{
    Bytes b;
    // The stream opens with its version, 2, and then the window record, whose id 500 names the
    // WIND resource the test supplies.
    b.u16(2).add(Objd('wind', WindowData(500, windLayer_Regular, windAttr_Enabled)));
    b.add(Tag('begs'));
    b.add(Objd('tCmd', PaneData('Cmdr', 10, 10, 0, 0)));
    b.add(Objd('tCol', PaneData('Red ', 10, 10, 20, 0).add(Color())));
    // A sub-list belongs to the object just before it, so this attachment goes to the red pane.
    // The final 7 is the tag that TAttachment reads after the base class has read its part.
    b.add(Tag('begs')).add(Objd('tAtt', Bytes().u32(812).u8(1).u8(1).u32(7))).add(Tag('ends'));
    b.add(Objd('view', PaneData('View', 50, 50, 40, 0).add(ViewData(50, 50))));
    b.add(Tag('begs')).add(Objd('tCmd', PaneData('Innr', 10, 10, 0, 0))).add(Tag('ends'));
    // The damage comes after a commander, an attachment and a nested view have been made, so the
    // reader has one of each to undo when it throws.
    b.add(damage);
    // Without the closing tags the stream stops right at the damage, which the cases about missing
    // bytes need.
    if (closeList)
        b.add(Tag('ends')).add(Tag('end.'));
    return b;
}

TEST_F(Reanimator, DamagedStreamsThrowAndLeaveNothing)
{
    // Whole pane data but one colour value of three. The closing tags that follow would supply the
    // four missing bytes, so expecting readErr shows that an object may read only within its own
    // length.
    Bytes shortColor = PaneData('Cut ', 10, 10, 0, 0).u16(0xFFFF);
    // Claims 5000 bytes but has only the four of the class id.
    Bytes pastEnd = Bytes().u32('objd').u32(5000).u32('tCol');
    // Each row becomes one 'PPob' resource, and code is the exception that making a window from it
    // must throw. A new row needs nothing else, as ids are handed out by position.
    const struct {
        const char* what;
        Bytes stream;
        ExceptionCode code;
    } cases[] = {
        {"unknown class id", DamagedWindow(Objd('zzzz', PaneData(1, 1, 1, 0, 0))), err_UnknownClassID},
        {"object data cut short", DamagedWindow(Objd('tCol', shortColor)), readErr},
        {"pane data cut short", DamagedWindow(Objd('pane', Bytes().u32(1).u16(5))), readErr},
        {"length past the end", DamagedWindow(pastEnd, false), readErr},
        {"length below the class id", DamagedWindow(Bytes().u32('objd').u32(2).u16(0)), readErr},
        {"comment past the end", DamagedWindow(Bytes().u32('comm').u32(100), false), readErr},
        {"a pointer for a super view", DamagedWindow(Objd('pane', PaneData(1, 1, 1, 0, 0, true, true, 0, 0x1000))), paramErr},
        {"sub-list before any object", DamagedWindow(Tag('ends').add(Tag('begs'))), err_BadObjectStream},
        {"end inside a sub-list", DamagedWindow(Tag('end.'), false), err_BadObjectStream},
        {"sub-list closed twice", DamagedWindow(Tag('ends').add(Tag('ends'))), err_BadObjectStream},
        {"unknown tag", DamagedWindow(Tag('objx')), err_BadObjectStream},
        {"stream ends without its end", DamagedWindow(Bytes(), false), readErr},
        {"no WIND", Bytes().u16(2).add(Objd('wind', WindowData(999, windLayer_Regular, 0))).add(Tag('end.')), resNotFound},
        {"wrong version", Bytes().u16(1).add(Objd('wind', WindowData(500, windLayer_Regular, 0))).add(Tag('end.')), err_BadObjectStream},
        {"empty resource", Bytes(), readErr},
    };
    std::vector<platform::resources::ResourceRecord> records{Rec('WIND', 500, WindData(50, 50, 250, 350, "Damaged"))};
    // Ids run from 600 in row order: the first row is 600, the empty resource, fifteenth, is 614.
    // They must stay below 700, the id of the undamaged window.
    SInt16 id = 600;
    for (const auto& c : cases)
        records.push_back(Rec('PPob', id++, c.stream));
    // The same window without damage is whole.
    records.push_back(Rec('PPob', 700, DamagedWindow(Bytes())));
    // Declared before the file made in it, so it is destroyed after that file.
    testsupport::TempRoot root;
    ResourceFile file(root, records);
    ASSERT_NE(file.RefNum(), -1);

    // The control: if this window were not whole, the failures below would prove nothing about the
    // damage.
    LWindow* whole = LWindow::CreateWindow(700, &app);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(TAttachment::live, 1);
    EXPECT_NE(whole->FindPaneByID('Innr'), nullptr);
    delete whole;
    ExpectNothingLeft("undamaged");

    // Walks the table in the same order as when the records were built, so each id meets its own
    // row.
    id = 600;
    for (const auto& c : cases) {
        EXPECT_EQ(CodeOf([&] { LWindow::CreateWindow(id, &app); }), c.code) << c.what;
        // Checked after each row, so that a leftover is reported under the case that caused it.
        ExpectNothingLeft(c.what);
        ++id;
    }
}

TEST_F(Reanimator, AliasesBaseClassesAndCommentsAreHonoured)
{
    LView host(PaneInfo(1, nullptr, 0, 0, 100, 100), ViewInfo(100, 100));
    // No window is made here, so the default view is set by hand to give the stream's panes
    // somewhere to go.
    LPane::SetDefaultView(&host);
    // Unlike the 'PPob' resources above, this has no version in front: ObjectsFromStream starts at
    // the first tag.
    Bytes b;
    // A comment is its length and that many bytes, with no padding: 3 and then a, b, c.
    b.add(Tag('comm')).u32(3).u8('a').u8('b').u8('c');
    // Made as the alias when it is registered, else as its own class.
    b.add(Tag('user')).u32('pane').add(Tag('dopl')).u32('tCol');
    // Written as 'pane' but made as TColorPane through the alias, so its data must include the
    // colour.
    b.add(Objd('pane', PaneData('Alia', 5, 5, 0, 0).add(Color())));
    // No class is registered as 'nope', so the object is made from its own id.
    b.add(Tag('dopl')).u32('nope').add(Objd('tCol', PaneData('Own ', 5, 5, 0, 0).add(Color())));
    // An alias holds for the next object only. This pane has no colour data, and a lasting 'tCol'
    // alias would read past its end.
    b.add(Objd('pane', PaneData('Pln ', 5, 5, 0, 0)));
    b.add(Tag('end.'));
    LDataStream stream(b.b.data(), SInt32(b.size()));
    void* first = UReanimator::ObjectsFromStream(&stream);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(SubIDs(&host), (std::vector<PaneIDT>{'Alia', 'Own ', 'Pln '}));
    EXPECT_NE(dynamic_cast<TColorPane*>(host.FindPaneByID('Alia')), nullptr);
    // The result is the first object made, as a void pointer. It must be cast to the class really
    // built before it is converted to LPane, because a void pointer carries no base offset.
    EXPECT_EQ(static_cast<LPane*>(dynamic_cast<TColorPane*>(host.FindPaneByID('Alia'))),
              static_cast<LPane*>(static_cast<TColorPane*>(first)));
    EXPECT_NE(dynamic_cast<TColorPane*>(host.FindPaneByID('Own ')), nullptr);
    EXPECT_EQ(dynamic_cast<TColorPane*>(host.FindPaneByID('Pln ')), nullptr);
    EXPECT_EQ(LPane::GetDefaultView(), &host);
    // The default is a static pointer to a local view, so it is cleared while host still exists.
    LPane::SetDefaultView(nullptr);
}

}  // namespace
