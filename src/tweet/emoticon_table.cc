/*
 * Defines the twenty emoticon rows and their count. Each pattern is its row's text with the square
 * brackets escaped. No code contains a closing bracket except at its end, so no code is a prefix
 * of another, and an anchored match picks one row at most.
 */
#include "tweet/emoticon_table.h"

// Rows are tried in this order; it is not the order of the chat screen's
// buttons, which follow the image names.
const EmoticonEntry EmoticonTable[] = {
    {u"emo_im_beyond_endurance", u"\\[怒了\\]", u"[怒了]"},
    {u"emo_im_bad_smile", u"\\[坏笑\\]", u"[坏笑]"},
    {u"emo_im_big_smile", u"\\[大笑\\]", u"[大笑]"},
    {u"emo_im_i_have_no_idea", u"\\[没办法\\]", u"[没办法]"},
    {u"emo_im_cry", u"\\[泪奔\\]", u"[泪奔]"},
    {u"emo_im_the_devil", u"\\[恶魔\\]", u"[恶魔]"},
    {u"emo_im_embarrassed", u"\\[尴尬\\]", u"[尴尬]"},
    {u"emo_im_greeding", u"\\[花心\\]", u"[花心]"},
    {u"emo_im_just_out", u"\\[汗\\]", u"[汗]"},
    {u"emo_im_misdoubt", u"\\[鄙视\\]", u"[鄙视]"},
    {u"emo_im_pretty_smile", u"\\[可爱\\]", u"[可爱]"},
    {u"emo_im_rockn_roll", u"\\[摇滚\\]", u"[摇滚]"},
    {u"emo_im_shame", u"\\[害羞\\]", u"[害羞]"},
    {u"emo_im_sigh", u"\\[失落\\]", u"[失落]"},
    {u"emo_im_smile", u"\\[微笑\\]", u"[微笑]"},
    {u"emo_im_surprise", u"\\[惊讶\\]", u"[惊讶]"},
    {u"emo_im_unbelievable", u"\\[无语\\]", u"[无语]"},
    {u"emo_im_unhappy", u"\\[郁闷\\]", u"[郁闷]"},
    {u"emo_im_what", u"\\[困惑\\]", u"[困惑]"},
    {u"emo_im_wicked", u"\\[生气\\]", u"[生气]"},
};

// The count comes from the array size, so it follows any rows added or removed; the unittest
// expects exactly 20.
const int32_t EmoticonTableCount = sizeof(EmoticonTable) / sizeof(EmoticonTable[0]);
