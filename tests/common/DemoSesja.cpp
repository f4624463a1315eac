/*
 * Builds the demo workstation for tests. profilDemo copies the demo profile into the session's
 * TDaneFirmy record, and DemoSesja::utworz creates the database, fills it through a short-lived
 * attachment of its own, then builds the session on a private installation folder and connects it.
 */
#include "common/DemoSesja.h"

#include "DemoDb.h"

#include <QDir>

namespace trelix::test {

TDaneFirmy profilDemo()
{
    const demo::Profile& p = demo::demoProfile();
    TDaneFirmy f;
    f.KodZ = p.code;
    f.FNazwa = p.name;
    f.FMiejsc = p.town;
    f.FUlica = p.street;
    f.FKodP = p.postCode;
    f.FPoczta = p.postOffice;
    f.NIP = p.nip;
    f.DataITS = p.itsDate;
    f.NrITS = p.itsNumber;
    f.DataAS = p.analyserDate;
    // The i-th demo user goes into slot i of Uzytkownik as login, password and authorised flag;
    // fitters are copied the same way into Monter.
    for (int i = 0; i < p.users.size(); ++i)
        f.Uzytkownik[size_t(i)] = {p.users[i].login, p.users[i].password, p.users[i].authorised};
    for (int i = 0; i < p.fitters.size(); ++i)
        f.Monter[size_t(i)] = {p.fitters[i].name, p.fitters[i].position};
    return f;
}

bool DemoSesja::utworz(int rekordy)
{
    // Returns before anything is created, so m_params and the session stay empty when the database
    // cannot be made.
    m_brak = m_db.unavailable();
    if (!m_brak.isEmpty())
        return false;
    m_params = m_db.create(QStringLiteral("trelix.fdb"));
    {
        db::Attachment att = attach(m_params);
        demo::fillDatabase(att);
        if (rekordy > 0)
            demo::addRecords(att, rekordy);
        att.close();
    }
    Instalacja inst;
    // Every folder lies inside the temporary installation folder and ends with a slash; only the
    // data folder is created here.
    inst.dfPath = m_inst.path() + QStringLiteral("/prog/");
    inst.dataFolder = m_inst.path() + QStringLiteral("/data/");
    inst.tempFolder = m_inst.path() + u'/';
    QDir().mkpath(inst.dataFolder);
    m_dbf = std::make_unique<TFDbf>(inst, m_ui);
    m_dbf->IBDB1.open(m_params);
    m_dbf->DaneFirmy = profilDemo();
    // The session's authorised flag is taken from the first demo user.
    m_dbf->cUpowazniony = m_dbf->DaneFirmy.Uzytkownik[0].Upowazniony;
    return true;
}

} // namespace trelix::test
