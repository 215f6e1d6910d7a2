// A library that needs libktestcyclea.so.1 from its own folder, which needs this one back.
extern "C" int ktestcyclea_answer();

extern "C" int ktestcycleb_answer()
{
    return ktestcyclea_answer() + 1;
}
