/*
 * Loads the frame-detection settings from a text file into the global record, all or nothing.
 * CAPS2_Initialize opens the file and passes it to ReadCapsParameterFile, which copies the
 * caller's record and its seen keys to a staging pair, lets a ParameterReader fill and check that
 * pair, and copies it back only if the status is still ok. The reader's report steers it: the
 * first failure ends the reading and skips the later checks. The seen keys live as long as the
 * record, so completeness is judged over the good files read since the last reset. Staging pair
 * and line buffer are single shared objects, so two reads must not overlap.
 */
#include "framework/detection/CapsParameterFile.h"

#include "framework/detection/CapsParameterKeys.h"
#include "framework/detection/FSpFopen.h"
#include "framework/detection/ParamFileText.h"

#include <cstdarg>
#include <cstring>

namespace caps {

CapsParameter param;

namespace {

// fgets limits: the first line, every later line, and a template line (three characters a
// byte: two hexadecimal digits and a separator).
constexpr int kFirstLineLimit = 4096;
constexpr int kLineLimit = 1024;
// 3 * 4096 = 12288, the size of sLine. It is the largest of the three limits, and ReadMap rejects
// a template above 4096 bytes, so no read asks for more than the buffer holds.
constexpr int kMapLineLimit = 3 * kFilmGuideMapBytes;

// Belongs to `param` and must change together with it: a key marked here is taken as having a
// valid value in the record.
CapsKeysSeen sSeen;
CapsReadReport sLastReport;

// The record and the keys seen while a file is read; they replace the caller's only when the
// whole file is good.
CapsParameter sStagedRecord;
CapsKeysSeen sStagedSeen;
char sLine[kMapLineLimit];

class ParameterReader {
public:
    ParameterReader(std::FILE* file, CapsParameter& record, CapsKeysSeen& seen)
        : m_file(file), m_record(record), m_seen(seen)
    {
    }

    // Lines are handled until the file ends or one fails. ReadBlock and ReadMap fetch further
    // lines themselves, so the loop goes on after the last line they used. Completeness is checked
    // before usability, so the range tests look at fields that some file has filled.
    CapsReadReport Read()
    {
        bool more = NextLine(kFirstLineLimit);
        SetFormatCodes();
        while (more && m_report.status == CapsReadStatus::ok) {
            HandleLine();
            if (m_report.status == CapsReadStatus::ok)
                more = NextLine(kLineLimit);
        }
        // NextLine answers false for a read error as well as for the end of the file; without this
        // test a file cut short by an error could pass as complete.
        if (m_report.status == CapsReadStatus::ok && std::ferror(m_file))
            Fail(CapsReadStatus::damaged, "the file could not be read to its end");
        if (m_report.status == CapsReadStatus::ok)
            CheckComplete();
        if (m_report.status == CapsReadStatus::ok)
            CheckUsable();
        return m_report;
    }

private:
    bool NextLine(int limit)
    {
        if (!ReadParamLine(m_file, sLine, limit))
            return false;
        ++m_lineNumber;
        return true;
    }

    void Fail(CapsReadStatus status, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        m_report.status = status;
        m_report.line = status == CapsReadStatus::damaged ? m_lineNumber : 0;
        va_list args;
        va_start(args, format);
        std::vsnprintf(m_report.reason, sizeof m_report.reason, format, args);
        va_end(args);
    }

    // The type codes come from the code, not from the file, and are set in the staged record
    // before any line is handled.
    void SetFormatCodes()
    {
        m_record.Sleeve35Full.type = kFormat35Full;
        m_record.Sleeve35Half.type = kFormat35Half;
        m_record.Blowne45.type = kFormatBlowne45;
        m_record.Blowne60.type = kFormatBlowne60;
        m_record.Blowne70.type = kFormatBlowne70;
        m_record.Blowne80.type = kFormatBlowne80;
        m_record.Blowne90.type = kFormatBlowne90;
        m_record.Blowne120.type = kFormatBlowne120;
    }

    // The key is looked up among the single values, then the block counts, then the templates, and
    // the first match wins. A key given twice keeps its later value.
    void HandleLine()
    {
        if (IsSkippedParamLine(sLine))
            return;
        ParamLine line = SplitParamLine(sLine);
        auto values = CapsValueKeys();
        for (size_t i = 0; i < values.size(); ++i) {
            if (std::strcmp(line.key, values[i].name) != 0)
                continue;
            if (!HasValue(line))
                return;
            StoreCapsValue(m_record, values[i].kind, values[i].offset, line.value);
            m_seen.value[i] = true;
            return;
        }
        auto blocks = CapsBlocks();
        for (size_t b = 0; b < blocks.size(); ++b)
            if (std::strcmp(line.key, blocks[b].countName) == 0)
                return ReadBlock(int(b), line);
        for (const MapKey& map : CapsMapKeys())
            if (std::strcmp(line.key, map.name) == 0)
                return ReadMap(map, line);
        // Any other key, and a block's key outside its block, is not ours.
    }

    bool HasValue(const ParamLine& line)
    {
        if (line.value)
            return true;
        Fail(CapsReadStatus::damaged, "\"%.60s\" has no value", line.key);
        return false;
    }

    void ReadBlock(int b, const ParamLine& line)
    {
        const BlockKeys& block = CapsBlocks()[size_t(b)];
        if (!HasValue(line))
            return;
        // The count is checked against the capacity before it is stored, since it bounds both the
        // entries written below and those CheckComplete visits. Both uses of the line come before
        // NextLine refills sLine, the buffer it was split from.
        int32_t count = ParseParamInteger(line.value);
        if (count < 0 || count > block.capacity) {
            Fail(CapsReadStatus::damaged, "\"%s\" is %d; it must lie between 0 and %d", block.countName, count,
                 block.capacity);
            return;
        }
        StoreCapsValue(m_record, KeyKind::integer, block.countOffset, line.value);
        m_seen.count[b] = true;
        // The block's lines are taken as they come: no comment test, and a line of another key
        // sets nothing.
        for (int j = 0; j < count * block.linesPerEntry; ++j) {
            if (!NextLine(kLineLimit)) {
                Fail(CapsReadStatus::damaged, "the file ends inside the block of \"%s\" (%d of %d lines)",
                     block.countName, j, count * block.linesPerEntry);
                return;
            }
            int entry = j / block.linesPerEntry;
            ParamLine entryLine = SplitParamLine(sLine);
            if (!entryLine.key)
                continue;
            for (size_t k = 0; k < block.keys.size(); ++k) {
                const BlockKey& key = block.keys[k];
                if (std::strcmp(entryLine.key, key.name) != 0)
                    continue;
                if (!HasValue(entryLine))
                    return;
                StoreCapsValue(m_record, key.kind, key.offset + size_t(entry) * key.stride, entryLine.value);
                m_seen.entry[b][entry][k] = true;
                break;
            }
        }
    }

    // The key's own line gives the number of bytes and the single line after it holds them in
    // hexadecimal. Bytes of the template beyond that number keep what an earlier file gave.
    void ReadMap(const MapKey& map, const ParamLine& line)
    {
        if (!HasValue(line))
            return;
        int32_t bytes = ParseParamInteger(line.value);
        if (bytes < 0 || bytes > kFilmGuideMapBytes) {
            Fail(CapsReadStatus::damaged, "\"%s\" is %d; a template holds 0 to %d bytes", map.name, bytes,
                 kFilmGuideMapBytes);
            return;
        }
        m_seen.map[map.map] = true;
        // A line of room 0 reads nothing, as fgets would.
        if (bytes == 0)
            return;
        // As with fgets, one place of the limit goes to the terminator: 3 bytes give a limit of 9,
        // enough for the 8 characters of three pairs and two separators.
        if (!NextLine(3 * bytes)) {
            Fail(CapsReadStatus::damaged, "the file ends before the %d bytes of \"%s\"", bytes, map.name);
            return;
        }
        char* cursor = sLine;
        for (int i = 0; i < bytes; ++i) {
            char* token = NextParamToken(cursor);
            if (!token) {
                Fail(CapsReadStatus::damaged, "\"%s\" has %d of its %d bytes", map.name, i, bytes);
                return;
            }
            m_record.FilmGuideMap[map.map][i] = ParseParamHex(token);
        }
    }

    // Stops at the first key that neither this file nor an earlier good one gave. A block needs
    // the keys of its counted entries only, so a count of 0 needs none.
    void CheckComplete()
    {
        auto values = CapsValueKeys();
        for (size_t i = 0; i < values.size(); ++i)
            if (!m_seen.value[i])
                return Fail(CapsReadStatus::incomplete, "\"%s\" is missing", values[i].name);
        for (const MapKey& map : CapsMapKeys())
            if (!m_seen.map[map.map])
                return Fail(CapsReadStatus::incomplete, "\"%s\" is missing", map.name);
        auto blocks = CapsBlocks();
        for (size_t b = 0; b < blocks.size(); ++b) {
            const BlockKeys& block = blocks[b];
            if (!m_seen.count[b])
                return Fail(CapsReadStatus::incomplete, "\"%s\" is missing", block.countName);
            int32_t count = 0;
            // The block table knows the count only by its byte offset in the record, so it is
            // copied out as bytes.
            std::memcpy(&count, reinterpret_cast<const unsigned char*>(&m_record) + block.countOffset, sizeof count);
            for (int entry = 0; entry < count; ++entry)
                for (size_t k = 0; k < block.keys.size(); ++k)
                    if (!m_seen.entry[b][entry][k])
                        return Fail(CapsReadStatus::incomplete, "\"%s\" of entry %d of \"%s\" is missing",
                                    block.keys[k].name, entry + 1, block.countName);
        }
    }

    void CheckUsable()
    {
        // The film-presence test steps through its blocks by this length.
        if (m_record.DetectLength <= 0)
            return Fail(CapsReadStatus::unusable, "\"DetectLength\" is %d; it must be at least 1", m_record.DetectLength);
        // Estimates and interpolation step and divide by the nominal frame lengths.
        struct NamedLength {
            const char* name;
            const FilmLength& length;
        };
        const NamedLength lengths[] = {
            {"Sleeve35Full", m_record.Sleeve35Full}, {"Sleeve35Half", m_record.Sleeve35Half},
            {"Blowne45", m_record.Blowne45},         {"Blowne60", m_record.Blowne60},
            {"Blowne70", m_record.Blowne70},         {"Blowne80", m_record.Blowne80},
            {"Blowne90", m_record.Blowne90},         {"Blowne120", m_record.Blowne120},
        };
        for (const NamedLength& l : lengths)
            if (l.length.film_length <= 0)
                return Fail(CapsReadStatus::unusable, "\"%s.film_length\" is %d; it must be at least 1", l.name,
                            l.length.film_length);
        // 0 is accepted as well as 4; a larger number would index past the FilmGuideMap array.
        if (m_record.FilmGuideNumber < 0 || m_record.FilmGuideNumber > kFilmGuideMaps)
            return Fail(CapsReadStatus::unusable, "\"FilmGuideNumber\" is %d; there are %d templates at most",
                        m_record.FilmGuideNumber, kFilmGuideMaps);
    }

    std::FILE* m_file;
    CapsParameter& m_record;
    CapsKeysSeen& m_seen;
    CapsReadReport m_report;
    int m_lineNumber = 0;
};

} // namespace

// Staging starts from the caller's values, which is how a key left out of the file keeps its old
// one. On failure the record and seen keys are untouched, and only the report tells why.
CapsReadReport ReadCapsParameterFile(std::FILE* file, CapsParameter& record, CapsKeysSeen& seen)
{
    sStagedRecord = record;
    sStagedSeen = seen;
    CapsReadReport report = ParameterReader(file, sStagedRecord, sStagedSeen).Read();
    if (report.status == CapsReadStatus::ok) {
        record = sStagedRecord;
        seen = sStagedSeen;
    }
    return report;
}

int CAPS2_Initialize(FSSpec* spec)
{
    // Cleared before the file is opened, so it is 0 even after a failed read, when the other
    // settings keep their last good values.
    param.Debug_flag = 0;
    std::FILE* file = FSp_fopen(spec, "rt");
    if (!file) {
        sLastReport = CapsReadReport{};
        sLastReport.status = CapsReadStatus::notOpened;
        std::snprintf(sLastReport.reason, sizeof sLastReport.reason, "the frame-detection parameter file does not open");
        return 1;
    }
    // The report is a copy, so it outlives the file closed next. Callers get only 0 or 1; the
    // status, line and reason are read through LastCapsReadReport.
    sLastReport = ReadCapsParameterFile(file, param, sSeen);
    std::fclose(file);
    return sLastReport.status == CapsReadStatus::ok ? 0 : 1;
}

// The reference is to the one stored report, which the next CAPS2_Initialize or
// ResetCapsParameters overwrites.
const CapsReadReport& LastCapsReadReport() { return sLastReport; }

// Record and seen keys are cleared together; if the marks stayed, the next file could leave keys
// out and their zeros would pass as given values.
void ResetCapsParameters()
{
    param = CapsParameter{};
    sSeen = CapsKeysSeen{};
    sLastReport = CapsReadReport{};
}

} // namespace caps
