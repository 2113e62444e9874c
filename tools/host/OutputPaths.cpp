/*
 * Decides from names and file status alone whether a command's outputs can be written, opening
 * none of the files. inputsOf and outputsOf pick the paths out of the parsed command line, and
 * checkOutputs turns each into a Named record that holds its resolved path and identity. Clashes
 * between records are looked for first, then the place of each output. The first problem found
 * ends the check with its reason.
 */
#include "OutputPaths.h"

#include "CommandLine.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{
namespace
{
struct Named
{
    juce::String asGiven;
    juce::File file;
    juce::String resolved;               // the path with links and ".." resolved, as far as it exists
    std::optional<std::pair<dev_t, ino_t>> identity; // when the file exists
};

juce::String realPathOf (const juce::File& f)
{
    char buffer[PATH_MAX];
    if (::realpath (f.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8 (buffer);
    // A file still to be written: its folder resolved, and its own name.
    if (::realpath (f.getParentDirectory().getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::File (juce::String::fromUTF8 (buffer)).getChildFile (f.getFileName()).getFullPathName();
    return f.getFullPathName();
}

Named named (const juce::String& path)
{
    Named n { path, juce::File::getCurrentWorkingDirectory().getChildFile (path), {}, std::nullopt };
    n.resolved = realPathOf (n.file);
    struct stat st {};
    if (::stat (n.file.getFullPathName().toRawUTF8(), &st) == 0)
        n.identity = std::make_pair (st.st_dev, st.st_ino);
    return n;
}

// Device and inode catch hard links, whose resolved paths differ. When either file does not exist
// yet there is no inode to compare, so the paths decide.
bool sameFile (const Named& a, const Named& b)
{
    if (a.identity && b.identity)
        return *a.identity == *b.identity;
    return a.resolved == b.resolved;
}

/** The reason an output cannot be written where it is, or empty. */
juce::String placeProblem (const Named& out)
{
    struct stat st {};
    const auto path = out.file.getFullPathName();
    // lstat looks at the name itself, so a symbolic link passes here and its target is judged by
    // the stat below.
    if (::lstat (path.toRawUTF8(), &st) == 0 && ! S_ISREG (st.st_mode) && ! S_ISLNK (st.st_mode))
        return S_ISDIR (st.st_mode) ? path + " is a folder; name the file to write"
                                    : path + " is not a plain file and is not replaced";
    if (out.identity && ::stat (path.toRawUTF8(), &st) == 0 && ! S_ISREG (st.st_mode))
        return path + " leads to something other than a plain file, which is not replaced";
    const auto folder = out.file.getParentDirectory();
    if (! folder.isDirectory())
        return "the folder " + folder.getFullPathName() + " does not exist (for " + out.asGiven + ")";
    // Creating a file takes both write and search permission on its folder.
    if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "cannot write in the folder " + folder.getFullPathName() + " (for " + out.asGiven + ")";
    return {};
}
} // namespace

int checkOutputs (const juce::StringArray& inputs, const juce::StringArray& outputs, juce::String& error)
{
    std::vector<Named> ins, outs;
    for (const auto& p : inputs)
        ins.push_back (named (p));
    for (const auto& p : outputs)
        outs.push_back (named (p));

    // Clashes are checked before any place, so a bad command line returns 2 even when a folder is
    // missing too. With j below i, each pair of outputs is compared once.
    for (size_t i = 0; i < outs.size(); ++i)
    {
        for (const auto& in : ins)
        {
            if (sameFile (outs[i], in))
            {
                error = "the output " + outs[i].asGiven + " is the input " + in.asGiven
                      + "; writing it would destroy what is read: name another file";
                return 2;
            }
        }
        for (size_t j = 0; j < i; ++j)
        {
            if (sameFile (outs[i], outs[j]))
            {
                error = outs[j].asGiven + " and " + outs[i].asGiven + " name the same file: each output needs its own";
                return 2;
            }
        }
    }
    for (const auto& out : outs)
    {
        if (const auto problem = placeProblem (out); problem.isNotEmpty())
        {
            error = problem;
            return 1;
        }
    }
    return 0;
}
juce::StringArray outputsOf (const CommandLine& c)
{
    juce::StringArray outputs;
    if (c.command == "ride" || c.command == "play")
    {
        // ride and play take IN then OUT as positionals, so the second must be present by now.
        outputs.add (c.positional[1]);
        if (c.stateOut.isNotEmpty())
            outputs.add (c.stateOut);
    }
    if (c.command == "plan" && c.jsonFile.isNotEmpty())
        outputs.add (c.jsonFile);
    return outputs;
}

juce::StringArray inputsOf (const CommandLine& c)
{
    juce::StringArray inputs (c.positional[0]);
    if (c.stateIn.isNotEmpty())
        inputs.add (c.stateIn);
    return inputs;
}
} // namespace host
