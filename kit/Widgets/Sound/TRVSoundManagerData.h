#pragma once

#include <QString>

// One sound of the sound list: the name it is played and shown under (the file name without its
// extension), the file name, and where the file is.
class TRVSoundManagerData
{
public:
    QString soundName() const { return m_soundName; }
    void setSoundName(const QString& soundName) { m_soundName = soundName; }
    QString soundFileName() const { return m_soundFileName; }
    void setSoundFileName(const QString& soundFileName) { m_soundFileName = soundFileName; }
    QString soundFilePath() const { return m_soundFilePath; }
    void setSoundFilePath(const QString& soundFilePath) { m_soundFilePath = soundFilePath; }

private:
    QString m_soundName;
    QString m_soundFileName;
    QString m_soundFilePath;
};
