// The user fonts are kept as font records (the 92-byte layout of configuration block 47) and
// become QFonts where they are used. A face that this machine lacks is replaced by the nearest
// installed family of the same kind (sans serif, serif, monospace); the record keeps the name it
// was given, so a block read and written again stays as it was.
#pragma once

#include "ViewRecords.h"

#include <QFont>
#include <QString>

class CFontMap
{
public:
    // A record of a face, height (negative: character height in pixels; positive: cell height;
    // 0: default size) and weight (400 normal, 700 bold), Swiss family, ANSI character set.
    static TAGLogFont MakeRecord(const QString& face, int height, int weight);
    // A record of a font of so many points on a 96-dpi screen.
    static TAGLogFont MakePointRecord(const QString& face, double points);

    // The font a record describes, on this machine.
    static QFont ToFont(const TAGLogFont& rec);
    // The record of a font chosen by the operator.
    static TAGLogFont FromFont(const QFont& font);

    // The face name of a record.
    static QString FaceName(const TAGLogFont& rec);
    // The installed family nearest to face: the face itself when installed, else the first
    // installed substitute of its kind, else an empty text (the platform's default of that kind).
    static QString NearestFamily(const QString& face);
};
