// The command line: the program's folder, the settings folder and ini path, and the
// start-up options (from the command line, then from the ini file's "Options" value).
// Read once at start; the display, sound and window set-up read the option values.
#pragma once

#include <string>

// Folder of the program, with its trailing "/".
extern std::u16string ProgramFolder;
// Documents + "/quorrin/velm_trial", or the program folder; no trailing "/".
extern std::u16string SettingsFolder;
// SettingsFolder + "/velm.ini".
extern std::u16string IniPath;

// The option values, 0 at start.
extern int OptionDebug;            // "-D" 1, "-D2" 2: the Debug menu and tools (test for not 0)
extern int OptionUseArchives;      // "-A": open the archives even when the script folders exist
extern int OptionNoMmx;            // "-M": no MMX pixel kernels
extern int OptionChooseDriver;     // "--SELDRIVER": the display set-up asks for the driver
extern int OptionE, OptionI;       // "-E", "-I": accepted, used by nothing
extern std::u16string OptionText;  // the text after "-O", used by nothing

// The process's arguments as one command line that ArgIterator splits back into them
// (blanks, quotes and backslashes protected).
std::u16string BuildCommandLine(int argc, const char* const* argv);

// Sets ProgramFolder: the running executable's folder, or, when that cannot be had, the
// folder of the first command-line token that does not begin with "-".
void GetProgramFolder(const char16_t* commandLine);

// Creates every missing folder of path that is followed by a "/" (a folder path must end
// with "/"). On failure shows "Error: 無効なディレクトリ名です。(%s)" and ends the process
// with exit code 1 at once, without writing the settings back.
void CreateDirectories(const char16_t* path);

// Sets SettingsFolder and IniPath: Documents + "/quorrin/velm_trial" when there is a
// Documents folder (made when missing), else ProgramFolder with one line on the debug
// output saying so; then makes the folder (CreateDirectories, which ends the process when
// it cannot be made).
void SetupSettingsFolder();

// Applies the options: the debug value becomes 0, then every token of the command line
// and then of iniOptions (the ini's "Options" value, may be null) is taken in turn. An
// "@FILE" token of the command line that does not open ends the process (ArgIterator);
// one of iniOptions is reported with the same box and skipped, so that a stale ini
// cannot stop every start.
void ParseOptions(const char16_t* commandLine, const char16_t* iniOptions = nullptr);

// The start-up sequence of the settings: GetProgramFolder, SetupSettingsFolder, every
// setting read from IniPath, then ParseOptions with the ini's "Options".
void ReadSettingsAndOptions(const std::u16string& commandLine);
// Writes every setting back to IniPath; false when the file could not be replaced.
bool WriteSettingsBack();
