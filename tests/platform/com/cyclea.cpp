// A library that needs libktestcycleb.so.1 from its own folder, which needs this one back (libktestcyclea.so.1).
extern "C" int ktestcycleb_answer();

extern "C" int ktestcyclea_answer()
{
    return 1;
}

extern "C" int ktestcyclea_total()
{
    return ktestcycleb_answer() + 1;
}
