/*
 * Answers the library's two entry points from a script and logs what they were given. A test sets
 * NextAnswer(), runs the code, then reads Calls(). The state is shared by the whole process and an
 * answer stays in force until changed, so tests call Reset() to start clean.
 */
#include "FakeBlockLibrary.h"

#include <algorithm>

namespace fakelib {

namespace {
Answer sAnswer;
std::vector<Call> sCalls;
std::vector<std::pair<int32_t, int32_t>> sParameters;
} // namespace

Answer& NextAnswer()
{
    return sAnswer;
}

std::vector<Call>& Calls()
{
    return sCalls;
}

void Reset()
{
    sAnswer = Answer{};
    sCalls.clear();
    sParameters.clear();
}

} // namespace fakelib

extern "C" int32_t KRT9b_setParameter(int32_t id, int32_t value)
{
    fakelib::sParameters.emplace_back(id, value);
    return KRT9b_OK;
}

extern "C" int32_t KRT9b_doBlockSelection(const KRT9b_IMAGE* image, const KRT9b_AREA* area, void* work,
                                          uint32_t workSize, int32_t options)
{
    fakelib::Call call{*image, *area, workSize, options, {}, fakelib::sParameters};
    fakelib::sParameters.clear();
    call.bits.assign(image->bits, image->bits + size_t(image->rowBytes) * image->height);
    fakelib::sCalls.push_back(std::move(call));
    const std::vector<uint8_t>& result = fakelib::sAnswer.result;
    // A result longer than the work buffer is cut: 100 bytes into 64 leaves the first 64.
    std::copy_n(result.begin(), std::min<size_t>(result.size(), workSize), static_cast<uint8_t*>(work));
    return fakelib::sAnswer.status;
}
