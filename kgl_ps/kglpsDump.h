// The indented, tab-separated log of kernel curves, surfaces and part statistics that the
// importer and exporter write to their log files and, when asked, to the debug log.
#pragma once

#include <fstream>
#include <vector>

#include "kgl_ps/kglpsExport.h"
#include "kits/pk/pk.h"

class KGLPS_API kglpsDump {
public:
    kglpsDump() = default;
    ~kglpsDump();

    void Init(int echo);
    // A log file that cannot be opened leaves the file output silent.
    void Init(const char* path, int echo);
    // The file of that name in the logs folder when fileLog is set, the echo alone otherwise.
    void InitLog(const char16_t* logName, int fileLog, int echo);
    void Output(const char* text);
    void Outputv(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void IndentMore() { ++level; }
    void IndentLess() { level = level > 0 ? level - 1 : 0; }

    void OutputCurve(const int& curve, const PK_INTERVAL_t& interval);
    void OutputBCurve(const int& bcurve);
    void OutputBCurve_sf(const PK_BCURVE_sf_t& sf);
    void OutputSurf(const int& surface, const PK_UVBOX_t& uvbox);
    void OutputBSurf(const int& bsurf);
    void OutputBSurf_sf(const PK_BSURF_sf_t& sf);
    void OutputPartsStats(const std::vector<int>& parts);

private:
    void Indent();
    bool FileOn() const { return fileOutput && file.is_open() && file.good(); }
    void Write(const char* text);

    int level = 0;
    bool fileOutput = false;
    int echo = 1;
    std::ofstream file;
};
